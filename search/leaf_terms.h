// The leaves below a chance node: their heuristic values from two table reads each, and the
// weighted terms that the chance node adds up, read from tables instead of multiplied out.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "search/arith.h"

// Of the arithmetic it is built with (see search/arith.h).
inline namespace TILEMIND_ARITH_NS {

// Every heuristic line value is a multiple of 1000 and a Board's is at most 100000 + 8 * 60000,
// so a leaf's value is one of 581 numbers of thousands.
constexpr int max_leaf_units = 580;

// A Line with one cell taken out: the other three cells, in order, in 12 bits. The cell taken
// out is empty, so the cells above it simply move down by one nibble.
// (BMI2's pext does it in one instruction, but measured only 1.5% fewer instructions in all,
// and it is slow on some CPUs.) The masks are a table out of the function: a table inside it is
// built on the stack at every call, a shift by 4 * cell costs more instructions still.
inline constexpr unsigned cells_below[4] = {0x0, 0xF, 0xFF, 0xFFF};
constexpr unsigned line_rest(Line l, int cell) {
    const unsigned below = l & cells_below[cell];
    return below | ((l ^ below) >> 4);
}

// A Line's gain for a new tile, in thousands, lies within +-60 (its value is 0 to 60000): held
// as gain + 64, so that two such bytes add up without a carry into the next one.
constexpr int gain_bias = 64;

struct LeafTables {
    std::array<std::uint16_t, 65536> line_units;  // heur_line_table in thousands
    // tile_gains[cell][rest]: how many thousands a Line's value gains when a tile fills its
    // empty cell, the Line's other cells being line_rest: rank 1 in the low byte, rank 2 in the
    // high one, each biased. 32 KiB, where reading the two new lines' values would touch a
    // 128 KiB table.
    std::array<std::array<std::uint16_t, 4096>, 4> tile_gains;
    // term[rank - 1][u + 2 * gain_bias]: the leaf value 1000 u times the weight of a new tile of
    // the rank, the 80-bit product that the chance node would form, held exactly. Indexed with
    // the row's and the column's biased gains as they are.
    std::array<std::array<Extended, max_leaf_units + 1 + 2 * gain_bias>, 2> term;
};

// Built at the first call, from the heuristic tables and in the calling thread's rounding.
const LeafTables& leaf_tables();

// A Board's value and its eight lines, so that the value of the Board with one new tile comes
// from two more table reads: a tile changes only its row and its column.
struct LeafBase {
    const LeafTables* t = nullptr;
    Line rows[4];
    Line cols[4];
    int units;

    LeafBase() = default;  // for a chance node with no leaf children
    LeafBase(const LeafTables& tables, Board b) : LeafBase(tables, b, transpose(b)) {}
    // With b's transpose, when the caller has it.
    LeafBase(const LeafTables& tables, Board b, Board columns) : t(&tables) {
        units = 100;
        for (int i = 0; i < 4; ++i) {
            rows[i] = row_line(b, i);
            cols[i] = row_line(columns, i);
            units += t->line_units[rows[i]] + t->line_units[cols[i]];
        }
    }

    // The row's and the column's biased gains for a tile in the empty cell, added bytewise:
    // rank 1 in the low byte, rank 2 in the high one.
    unsigned gains(int cell) const {
        return t->tile_gains[cell & 3][line_rest(rows[cell >> 2], cell & 3)] +
               t->tile_gains[cell >> 2][line_rest(cols[cell & 3], cell >> 2)];
    }

    // The chance node's term for the leaf with a tile of the rank, from the cell's gains.
    const Extended& term_of(int rank, unsigned gains) const {
        return t->term[rank - 1][units + ((gains >> (8 * (rank - 1))) & 0xFF)];
    }

    // board_heur, in thousands, of the Board with a tile of the rank in the empty cell.
    int with_tile(int cell, int rank) const {
        return units + static_cast<int>((gains(cell) >> (8 * (rank - 1))) & 0xFF) - 2 * gain_bias;
    }

    const Extended& term(int cell, int rank) const { return term_of(rank, gains(cell)); }
};

}  // namespace TILEMIND_ARITH_NS
