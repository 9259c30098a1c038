// A rating shared with a scout and helpers gives every figure of the rating alone, and a helper's
// results reach the rating's thread whole.
#include "search/shared_rating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/crew_rating.h"
#include "bench/game_spread.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/constants.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/settings.h"

namespace {

struct Crew {
    bool scout;
    int helpers;
};

// Rates the move with `crew` at work beside the rating's thread, each with a Searcher of its
// own that it keeps from rating to rating, as the workers do.
class SharedRatingTest : public ::testing::TestWithParam<Crew> {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }

    Rating rate_shared(MoveCode move, Board board) {
        const Rating r = rate_with_crew(shared_, rater_, crew_, GetParam().scout,
                                        GetParam().helpers, move, board);
        from_helpers_ += shared_.from_helpers();
        return r;
    }

    SharedRating shared_;
    Searcher rater_;
    Searcher crew_[4];
    std::uint64_t from_helpers_ = 0;
};

TEST_P(SharedRatingTest, EveryFigureIsTheRatingsAlone) {
    Searcher alone;
    // Boards of the game at four stages: some of their ratings list more subtrees than the
    // ring holds.
    for (const Board b : {game_spread[10], game_spread[20], game_spread[30], game_spread[40]}) {
        for (MoveCode move = 0; move < 4; ++move) {
            const Rating expected = rate_move_timed(alone, move, b);
            const Rating r = rate_shared(move, b);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value),
                      std::bit_cast<std::uint32_t>(expected.value))
                << std::hex << b << " move " << move;
            EXPECT_EQ(r.moves_tried, expected.moves_tried) << std::hex << b << " move " << move;
            EXPECT_EQ(r.cache_hits, expected.cache_hits) << std::hex << b << " move " << move;
        }
    }
    // Ratings of tens of milliseconds each leave the helpers time enough to rate some.
    if (GetParam().scout && GetParam().helpers > 0) {
        EXPECT_GT(from_helpers_, 0u);
    }
    if (!GetParam().scout) {
        EXPECT_EQ(from_helpers_, 0u);
    }
}

// A scout alone runs a ring ahead and waits; helpers without a scout find nothing and sleep.
INSTANTIATE_TEST_SUITE_P(Crews, SharedRatingTest,
                         ::testing::Values(Crew{true, 0}, Crew{true, 1}, Crew{true, 3},
                                           Crew{false, 2}));

struct Subtree {
    Board board;
    float probability;
};

// One rating driven by hand: the subtrees listed as the scout lists them, a helper that rates
// them all with `rate`, then the rating's thread taking each result. The results as taken.
template <class Rate>
std::vector<SharedRating::Result> take_from_helper(SharedRating& shared,
                                                   const std::vector<Subtree>& subtrees,
                                                   Rate rate) {
    shared.open();
    shared.attach();
    shared.start_listing();
    for (const Subtree& t : subtrees) EXPECT_TRUE(shared.list(t.board, t.probability));
    shared.listed_all();
    std::atomic<std::size_t> rated{0};
    std::thread helper([&] {
        init_fpu();
        shared.help([&](Board board, float probability) {
            ++rated;
            return rate(board, probability);
        });
        shared.detach();
    });
    // Every batch claimed by the helper first, so that the rating's thread takes them all.
    while (rated.load() < subtrees.size()) std::this_thread::yield();
    std::vector<SharedRating::Result> taken;
    for (std::size_t i = 0; i < subtrees.size(); ++i) {
        SharedRating::Result r{-1.0f, -1};
        EXPECT_TRUE(shared.take(r)) << i;
        taken.push_back(r);
    }
    shared.close();
    helper.join();
    return taken;
}

// The moves tried as a helper's word carries them, up to the most that a subtree of two levels
// can try, 4 + 4 moves * 15 cells * 2 ranks * 4 = 484. The same SharedRating serves a second
// rating, which counts only its own subtrees as rated by helpers.
TEST(SharedRatingResults, CarryEveryMovesTriedAndCountEachRatingsOwn) {
    const auto made_up = [](Board b, float) {
        const auto i = static_cast<std::int32_t>(b);
        return SharedRating::Result{static_cast<float>(i) + 0.5f, 484 - (i * 37) % 229};
    };
    SharedRating shared;
    for (const int count : {61, 13}) {
        std::vector<Subtree> subtrees;
        for (int i = 1; i <= count; ++i) subtrees.push_back({Board(i), 0.5f});
        const std::vector<SharedRating::Result> taken = take_from_helper(shared, subtrees, made_up);
        EXPECT_EQ(shared.from_helpers(), static_cast<std::uint64_t>(count));
        for (int i = 0; i < count; ++i) {
            const SharedRating::Result want = made_up(subtrees[i].board, 0.5f);
            EXPECT_EQ(taken[i].value, want.value) << i;
            EXPECT_EQ(taken[i].moves_tried, want.moves_tried) << i;
        }
    }
}

// Subtrees of the search itself that try more than 255 moves: small tiles that merge into few,
// so that every move leaves most cells empty, at probabilities where the new 4s are searched
// too. Rated by the helper as the workers' helpers rate them, and by this thread alone.
TEST(SharedRatingResults, CarrySubtreesOfTheSearchThatTryHundredsOfMoves) {
    init_fpu();
    build_move_tables();
    build_eval_tables();
    const std::vector<Subtree> subtrees = {
        {0x1100110000000000, 0.5f},   // a square of four 2s: 452 moves tried
        {0x1111111100000000, 0.25f},  // two rows of 2s: 388
        {0x1111111111110000, 0.5f},   // 292
        {0x1122112233443344, 0.1f},   // squares of four: 260
        {0x1100110000000000, 0.01f},  // the new 4s left as leaves: 228
        {0x1000000000000000, 0.9f},   // 244
    };
    const auto rate_with = [](Searcher& searcher) {
        return [&searcher](Board board, float probability) {
            SearchState state{searcher.cache};
            state.memo = &searcher.memo;
            state.prob_floor = default_search_settings.min_probability;
            state.depth = default_search_settings.cache_depth;
            const float value = player_node(state, board, probability);
            return SharedRating::Result{value, state.moves_tried};
        };
    };
    Searcher helper;
    Searcher alone;
    SharedRating shared;
    const std::vector<SharedRating::Result> taken =
        take_from_helper(shared, subtrees, rate_with(helper));
    std::int32_t most = 0;
    for (std::size_t i = 0; i < subtrees.size(); ++i) {
        const SharedRating::Result want =
            rate_with(alone)(subtrees[i].board, subtrees[i].probability);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(taken[i].value),
                  std::bit_cast<std::uint32_t>(want.value))
            << std::hex << subtrees[i].board;
        EXPECT_EQ(taken[i].moves_tried, want.moves_tried) << std::hex << subtrees[i].board;
        most = std::max(most, want.moves_tried);
    }
    EXPECT_GT(most, 255);
}

}  // namespace
