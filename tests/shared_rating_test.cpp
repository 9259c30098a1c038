// A rating shared with a scout and helpers gives every figure of the rating alone, and a helper's
// results reach the rating's thread whole.
#include "search/shared_rating.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>

#include "bench/crew_rating.h"
#include "bench/game_spread.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/searcher.h"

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

// A helper's results as the rating's thread takes them, driven by hand: the scout's list, then a
// helper that rates it all, then the takes. The moves tried go up to the most that a subtree of
// two levels can try, 4 + 4 moves * 15 cells * 2 ranks * 4 = 484. The same SharedRating serves a
// second rating, which counts only its own subtrees as rated by helpers.
TEST(SharedRatingResults, CarryEveryMovesTriedAndCountEachRatingsOwn) {
    const auto rated_by_helper = [](Board b) {
        const auto i = static_cast<std::int32_t>(b);
        return SharedRating::Result{static_cast<float>(i) + 0.5f, 484 - (i * 37) % 229};
    };
    SharedRating shared;
    for (const int subtrees : {61, 13}) {
        shared.open();
        shared.attach();
        shared.start_listing();
        for (int i = 1; i <= subtrees; ++i) ASSERT_TRUE(shared.list(Board(i), 0.5f));
        shared.listed_all();
        std::atomic<int> rated{0};
        std::thread helper([&] {
            shared.help([&](Board b, float) {
                ++rated;
                return rated_by_helper(b);
            });
            shared.detach();
        });
        // Every batch claimed by the helper first, so that the rating's thread takes them all.
        while (rated.load() < subtrees) std::this_thread::yield();
        for (int i = 1; i <= subtrees; ++i) {
            SharedRating::Result r;
            ASSERT_TRUE(shared.take(r)) << i;
            const SharedRating::Result want = rated_by_helper(Board(i));
            EXPECT_EQ(r.value, want.value) << i;
            EXPECT_EQ(r.moves_tried, want.moves_tried) << i;
        }
        EXPECT_EQ(shared.from_helpers(), static_cast<std::uint64_t>(subtrees));
        shared.close();
        helper.join();
    }
}

}  // namespace
