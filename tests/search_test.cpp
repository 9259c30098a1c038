#include "search/search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <unordered_map>

#include "board/eval.h"
#include "board/moves.h"
#include "game/fpu.h"
#include "search/reference_search.h"

namespace {

struct SearchCase {
    Board board;
    MoveCode move;
    std::uint32_t rating_bits;
    std::int32_t moves_tried;
    std::int32_t cache_hits;
};

// The figures of the search as the rounding rules give them; the ratings compared bit by bit.
const SearchCase search_cases[] = {
    {0x10002, 0, std::bit_cast<std::uint32_t>(0.0f), 0, 0},
    {0x10002, 2, std::bit_cast<std::uint32_t>(0.0f), 0, 0},
    {0x10002, 1, std::bit_cast<std::uint32_t>(491947.65625f), 6088, 8962},
    {0x10002, 3, std::bit_cast<std::uint32_t>(496241.90625f), 5644, 8980},
    {0x3434434334343403, 2, std::bit_cast<std::uint32_t>(0.000001f), 8, 0},
    {0x3434434334343403, 0, std::bit_cast<std::uint32_t>(390205.96875f), 562812, 87186},
};

class SearchFigures : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
};

TEST_F(SearchFigures, ReferenceSearchGivesTheFigures) {
    for (const SearchCase& c : search_cases) {
        std::unordered_map<Board, float> cache;
        ReferenceState s{cache};
        const float r = reference_rate_move(s, c.move, c.board);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r), c.rating_bits)
            << std::hex << c.board << " move " << c.move << ": " << r;
        EXPECT_EQ(s.moves_tried, c.moves_tried);
        EXPECT_EQ(s.cache_hits, c.cache_hits);
        EXPECT_EQ(s.depth, 0);
    }
}

TEST_F(SearchFigures, SearchGivesTheFigures) {
    SearchMemo memo;
    for (const bool with_memo : {false, true}) {
        for (const SearchCase& c : search_cases) {
            ScoreCache cache;
            SearchState s{cache};
            if (with_memo) s.memo = &memo;
            const float r = rate_move(s, c.move, c.board);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(r), c.rating_bits)
                << std::hex << c.board << " move " << c.move << ": " << r;
            EXPECT_EQ(s.moves_tried, c.moves_tried);
            EXPECT_EQ(s.cache_hits, c.cache_hits);
            EXPECT_EQ(s.depth, 0);
        }
    }
}

}  // namespace
