// A rating shared with a scout and helpers gives every figure of the rating alone.
#include "search/shared_rating.h"

#include <gtest/gtest.h>

#include <bit>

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

}  // namespace
