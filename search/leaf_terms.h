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
// The chance node's unchecked sums of leaf terms (add_term_rounded) hold below 2^24: 16 cells
// of values a little above the largest leaf value, with the weights' sum 1.
static_assert(16 * 1000 * (max_leaf_units + 1) * 5 / 4 < (1 << 24));

// A Line's gain for a new tile, in thousands, lies within +-60 (its value is 0 to 60000): held
// as gain + 64, so that two such bytes add up without a carry into the next one.
constexpr int gain_bias = 64;

// What the leaves need of one Line, in one place: a leaf's Board reads the values of its eight
// Lines, then the gains of the rows and columns of its empty cells, mostly the same memory.
struct LineLeaf {
    std::uint16_t units;  // heur_line_table in thousands
    // gains[cell]: how many thousands the Line's value gains when a tile fills its empty cell:
    // rank 1 in the low byte, rank 2 in the high one, each biased (0 where the cell is not
    // empty). Indexed by the Line as it is: a table indexed by the other three cells (32 KiB)
    // took more instructions to gather than the reads cost (6% fewer instructions, about 8%
    // faster over the game-spread set).
    std::uint16_t gains[4];
};

struct LeafTables {
    std::array<LineLeaf, 65536> lines;  // 640 KiB
    // term[rank - 1][u + 2 * gain_bias]: the leaf value 1000 u times the weight of a new tile of
    // the rank, the 80-bit product that the chance node would form, held exactly (a whole
    // number: see leaf_term). Indexed with the row's and the column's biased gains as they are.
    std::array<std::array<LeafTerm, max_leaf_units + 1 + 2 * gain_bias>, 2> term;
};

// Built at the first call, from the heuristic tables and in the calling thread's rounding, on
// the heap: built on the stack, they would take most of a worker's 1 MiB.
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
            units += t->lines[rows[i]].units + t->lines[cols[i]].units;
        }
    }

    // The row's and the column's biased gains for a tile in the empty cell, added bytewise:
    // rank 1 in the low byte, rank 2 in the high one.
    unsigned gains(int cell) const {
        return t->lines[rows[cell >> 2]].gains[cell & 3] +
               t->lines[cols[cell & 3]].gains[cell >> 2];
    }

    // The rank's byte of a cell's gains: the row's and the column's gain, both biased.
    static int biased_gain(unsigned gains, int rank) {
        return static_cast<int>((gains >> (8 * (rank - 1))) & 0xFF);
    }

    // The chance node's term for the leaf with a tile of the rank, from the cell's gains.
    LeafTerm term_of(int rank, unsigned gains) const {
        return t->term[rank - 1][static_cast<std::size_t>(units) +
                                 static_cast<std::size_t>(biased_gain(gains, rank))];
    }

    // board_heur, in thousands, of the Board with a tile of the rank in the empty cell.
    int with_tile(int cell, int rank) const {
        return units + biased_gain(gains(cell), rank) - 2 * gain_bias;
    }

    LeafTerm term(int cell, int rank) const { return term_of(rank, gains(cell)); }
};

}  // namespace TILEMIND_ARITH_NS
