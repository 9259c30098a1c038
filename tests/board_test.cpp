/*
 * Checks how Lines and Boards slide, how cells are counted and how a Board is printed, mostly
 * against tables of expected results. A Line packs four 4-bit ranks with cell 0 in the lowest
 * bits, and a Board stacks four such rows, row 0 lowest. The slide cases feed two tests: one
 * slides a single Line, the other copies that Line over a whole Board and goes through apply_move.
 * Tests that move anything share a fixture that builds the move tables first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "board/moves.h"
#include "board/view.h"
#include "capture.h"

namespace {

using Ranks = std::array<int, 4>;

// Cell 0 goes into the lowest four bits, so {1, 1, 2, 0} becomes 0x0211. Ranks must lie in 0 to
// 15, or they spill into the next cell's bits.
Line line_of(const Ranks& r) {
    return static_cast<Line>(r[0] | (r[1] << 4) | (r[2] << 8) | (r[3] << 12));
}

// GoogleTest calls SetUpTestSuite once, before the fixture's first test. A new test that reads
// line_moves or moves a Board belongs here, so that it also works when run alone.
class BoardModel : public testing::Test {
  protected:
    static void SetUpTestSuite() { build_move_tables(); }
};

// Tiles keep their order in both directions, so right is not simply left mirrored: {1, 1, 2, 2}
// gives {2, 3, 0, 0} and {0, 0, 2, 3}.
struct SlideCase {
    Ranks line;
    Ranks left;   // toward cell 0
    Ranks right;  // toward cell 3
};

const SlideCase slide_cases[] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 1}, {2, 2, 0, 0}, {0, 0, 2, 2}},
    {{1, 1, 2, 0}, {2, 2, 0, 0}, {0, 0, 2, 2}},  // a merged tile does not merge again
    {{2, 0, 2, 2}, {3, 2, 0, 0}, {0, 0, 2, 3}},
    {{1, 1, 2, 2}, {2, 3, 0, 0}, {0, 0, 2, 3}},
    {{0, 1, 0, 1}, {2, 0, 0, 0}, {0, 0, 0, 2}},
    {{1, 0, 0, 1}, {2, 0, 0, 0}, {0, 0, 0, 2}},
    {{3, 3, 3, 0}, {4, 3, 0, 0}, {0, 0, 3, 4}},  // the pair nearest the far side merges
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 1}},
    {{1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}},
    {{14, 14, 14, 14}, {15, 15, 0, 0}, {0, 0, 15, 15}},
    // Rank 15 is the largest: two of them only lie side by side.
    {{15, 15, 0, 0}, {15, 15, 0, 0}, {0, 0, 15, 15}},
    {{0, 15, 0, 15}, {15, 15, 0, 0}, {0, 0, 15, 15}},
    {{14, 14, 15, 0}, {15, 15, 0, 0}, {0, 0, 15, 15}},
    {{15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}},
};

std::string describe(const Ranks& r) {
    return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
           std::to_string(r[3]);
}

TEST_F(BoardModel, SlideLineMergesTowardCellZero) {
    for (const SlideCase& c : slide_cases) {
        EXPECT_EQ(slide_line(line_of(c.line)), line_of(c.left)) << describe(c.line);
    }
}

// The same Line in all four rows (for left and right) or all four columns (for up and down):
// every row and column of the result must show the slide on its own.
TEST_F(BoardModel, EveryRowAndColumnMovesLikeTheLine) {
    // A Line fits in 16 bits, so the product places four copies side by side without carries:
    // 0x0211 becomes 0x0211021102110211.
    const auto rows = [](Line l) { return Board{l} * 0x0001000100010001ULL; };
    // spread_column has to put one cell of the Line in the lowest nibble of each row; times 0x1111
    // then repeats it across the four columns.
    const auto columns = [](Line l) { return spread_column(l) * 0x1111ULL; };
    for (const SlideCase& c : slide_cases) {
        const Line in = line_of(c.line), left = line_of(c.left), right = line_of(c.right);
        EXPECT_EQ(apply_move(rows(in), move_left), rows(left)) << describe(c.line);
        EXPECT_EQ(apply_move(rows(in), move_right), rows(right)) << describe(c.line);
        EXPECT_EQ(apply_move(columns(in), move_up), columns(left)) << describe(c.line);
        EXPECT_EQ(apply_move(columns(in), move_down), columns(right)) << describe(c.line);
    }
}

// An entry holds the bits that change: the line XOR its slid form, the low half toward cell 0 and
// the high half toward cell 3. For 0x0211 the slid forms are 0x0022 and 0x2200, which give 0x0233
// and 0x2011. A zero half therefore means that the line does not move that way.
TEST_F(BoardModel, MoveTableEntries) {
    struct Entry {
        Line line;
        std::uint16_t toward_0, toward_3;
    };
    const Entry entries[] = {
        {0x0211, 0x0233, 0x2011},  // cells 1,1,2,0: 2,2,0,0 towards cell 0, 0,0,2,2 towards 3
        {0x1120, 0x1102, 0x3320},  // cells 0,2,1,1: 2,2,0,0 and 0,0,2,2
        {0x00FF, 0, 0xFFFF},       // two 15s never merge
        {0xFFFF, 0, 0},           {0x2121, 0, 0}, {0, 0, 0},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(line_moves[e.line] & 0xFFFF, e.toward_0) << std::hex << " 0x" << e.line;
        EXPECT_EQ(line_moves[e.line] >> 16, e.toward_3) << std::hex << " 0x" << e.line;
    }
}

TEST_F(BoardModel, MovesOfBoards) {
    struct MoveCase {
        Board board;
        Board up, down, left, right;
    };
    const MoveCase cases[] = {
        {0x100000220000A301, 0x000000001002A321, 0x1322A00100000000, 0x0001000300000A31,
         0x100030000000A310},
        {0, 0, 0, 0, 0},
        // Full, with no two equal neighbours: nothing moves.
        {0x1212212112122121, 0x1212212112122121, 0x1212212112122121, 0x1212212112122121,
         0x1212212112122121},
    };
    for (const MoveCase& c : cases) {
        EXPECT_EQ(apply_move(c.board, move_up), c.up) << std::hex << c.board;
        EXPECT_EQ(apply_move(c.board, move_down), c.down) << std::hex << c.board;
        EXPECT_EQ(apply_move(c.board, move_left), c.left) << std::hex << c.board;
        EXPECT_EQ(apply_move(c.board, move_right), c.right) << std::hex << c.board;
        Board all[4];
        Board all_columns[4];
        // The caller supplies the Board and its transpose together. Both result arrays are indexed
        // by MoveCode, and all_columns must hold the transpose of the same move's result.
        apply_all_moves(c.board, transpose(c.board), all, all_columns);
        for (const MoveCode m : {move_up, move_down, move_left, move_right}) {
            EXPECT_EQ(all_columns[m], transpose(all[m])) << std::hex << c.board;
        }
        EXPECT_EQ(all[move_up], c.up) << std::hex << c.board;
        EXPECT_EQ(all[move_down], c.down) << std::hex << c.board;
        EXPECT_EQ(all[move_left], c.left) << std::hex << c.board;
        EXPECT_EQ(all[move_right], c.right) << std::hex << c.board;
    }
}

TEST_F(BoardModel, CodeOutsideTheFourMovesGivesTheEmptyBoard) {
    // The Board is not empty, so a result of 0 cannot be mistaken for the Board returned
    // unchanged.
    for (const MoveCode code : {4, -1, 100}) {
        EXPECT_EQ(apply_move(0x100000220000A301, code), 0u) << code;
    }
}

TEST(BoardCells, MaxRankAndEmptyCells) {
    struct CellCase {
        Board board;
        int max_rank;
        int empty;
    };
    const CellCase cases[] = {
        {0, 0, 16},
        {0x1, 1, 15},
        {0x100000220000A301, 10, 10},
        {0x1212212112122121, 2, 0},
        {0xF000000000000000, 15, 15},  // the top cell alone
        {0x8000000000000001, 8, 14},
        {0x0F0F0F0F0F0F0F0F, 15, 8},
        {0xFFFFFFFFFFFFFFFF, 15, 0},
        {0x1111111111111110, 1, 1},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(max_rank(c.board), c.max_rank) << std::hex << c.board;
        EXPECT_EQ(empty_cell_count(c.board), c.empty) << std::hex << c.board;
    }
}

// The count works on all cells at once; compare it with one cell at a time on many Boards,
// thinned out so that empty cells are common.
TEST(BoardCells, EmptyCellCountMatchesCellByCell) {
    // The fixed start repeats the same xorshift sequence in each run, so a failing Board comes up
    // again. It must not be zero, because zero would stay zero.
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        Board b = x;
        for (int k = 0; k < 16; ++k) {
            // Cell k is cleared when bits k and 60 - k of x are both set, which happens for about
            // a quarter of the cells.
            if ((x >> (60 - k)) & (x >> k) & 1) b &= ~(0xFULL << (4 * k));
        }
        int empty = 0;
        std::uint64_t nibbles = 0;
        for (int k = 0; k < 16; ++k) {
            empty += rank_at(b, k) == 0;
            // Bit 4 * k marks empty cell k, the layout expected of empty_nibbles: with only cells
            // 0 and 2 empty the mask is 0x101.
            if (rank_at(b, k) == 0) nibbles |= std::uint64_t{1} << (4 * k);
        }
        ASSERT_EQ(empty_cell_count(b), empty) << std::hex << b;
        ASSERT_EQ(empty_nibbles(b), nibbles) << std::hex << b;
        ASSERT_EQ(nibble_count(nibbles), empty) << std::hex << b;
    }
    // The extremes of the multiplication: every cell empty, only cell 0, only cell 15.
    EXPECT_EQ(nibble_count(empty_nibbles(0)), 16);
    EXPECT_EQ(nibble_count(empty_nibbles(0xFFFFFFFFFFFFFFF0ULL)), 1);
    EXPECT_EQ(nibble_count(empty_nibbles(0x0FFFFFFFFFFFFFFFULL)), 1);
    EXPECT_EQ(nibble_count(empty_nibbles(1)), 15);
}

// A rank r above 0 is shown as 1 << r, and rank 0 as 0. In 0xED0000000000001F, cell 0 holds rank
// 15, shown as 32768, and cell 14 holds rank 13, shown as 8192.
TEST(BoardView, ShowBoardWritesFourFixedWidthLines) {
    struct ViewCase {
        Board board;
        const char* text;
    };
    const ViewCase cases[] = {
        {0x100000220000A301,
         "   2    0    8 1024\r\n"
         "   0    0    0    0\r\n"
         "   4    4    0    0\r\n"
         "   0    0    0    2\r\n"},
        {0,
         "   0    0    0    0\r\n"
         "   0    0    0    0\r\n"
         "   0    0    0    0\r\n"
         "   0    0    0    0\r\n"},
        // Five digits overflow the field of four.
        {0xED0000000000001F,
         "32768    2    0    0\r\n"
         "   0    0    0    0\r\n"
         "   0    0    0    0\r\n"
         "   0    0 8192 16384\r\n"},
    };
    for (const ViewCase& c : cases) {
        OutputCapture out;
        show_board(c.board);
        EXPECT_EQ(out.text(), c.text) << std::hex << c.board;
    }
}

}  // namespace
