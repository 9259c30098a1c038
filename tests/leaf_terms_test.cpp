#include "search/leaf_terms.h"

#include <gtest/gtest.h>

#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/constants.h"

namespace {

// Boards spread over all ranks and patterns of empty cells.
Board pseudo_board(std::uint64_t i) {
    std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 32;
    // Clear some cells so that the Boards have room for a tile.
    return x & ~(0xFULL << (4 * (i % 16))) & ~(0xFULL << (4 * ((i * 7) % 16)));
}

TEST(Transpose, RowsOfTheResultAreTheColumns) {
    EXPECT_EQ(transpose(0x100000220000A301), 0x100A000302000201u);
    for (std::uint64_t i = 0; i < 2000; ++i) {
        const Board b = pseudo_board(i);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(row_line(transpose(b), c), column_line(b, c));
        EXPECT_EQ(transpose(transpose(b)), b);
    }
    for (int cell = 0; cell < 16; ++cell) {
        const Board bit = Board{1} << (4 * cell);
        EXPECT_EQ(transposed_cell_bit(bit), transpose(bit)) << cell;
    }
}

TEST(LeafBase, TileValuesAndTermsAreThoseOfTheWholeBoard) {
    init_fpu();
    build_move_tables();
    build_eval_tables();
    const LeafTables& t = leaf_tables();
    for (std::uint64_t i = 0; i < 2000; ++i) {
        const Board b = pseudo_board(i);
        const LeafBase base(t, b);
        for (unsigned e = empty_mask(b); e != 0; e &= e - 1) {
            const int cell = __builtin_ctz(e);
            for (const int rank : {1, 2}) {
                const float heur = board_heur(with_rank(b, cell, rank));
                ASSERT_EQ(1000.0f * base.with_tile(cell, rank), heur) << std::hex << b;
                const Extended weight = rank == 1 ? rank1_weight : rank2_weight;
                EXPECT_EQ(base.term(cell, rank), leaf_term(extended_product(heur, weight)));
            }
        }
    }
}

// Every Line with an empty cell, every rank: the biased gain is the difference of the two
// Lines' values and fits its byte, so that a row's and a column's gains add without a carry.
TEST(LeafTables, GainsOfEveryLineFitTheirBytes) {
    build_eval_tables();
    const LeafTables& t = leaf_tables();
    for (unsigned l = 0; l < 65536; ++l) {
        for (int cell = 0; cell < 4; ++cell) {
            if (((l >> (4 * cell)) & 0xF) != 0) continue;
            const unsigned gains = t.lines[l].gains[cell];
            for (const int rank : {1, 2}) {
                const int gain = static_cast<int>((gains >> (8 * (rank - 1))) & 0xFF) - gain_bias;
                const int want = t.lines[l | (rank << (4 * cell))].units - t.lines[l].units;
                ASSERT_EQ(gain, want) << l << " " << cell;
                ASSERT_LT(gain + gain_bias, 128);
                ASSERT_GE(gain + gain_bias, 0);
            }
        }
    }
}

}  // namespace
