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

struct LeafTables {
    std::array<std::uint16_t, 65536> line_units;  // heur_line_table in thousands
    // term[rank - 1][u]: the leaf value 1000 u times the weight of a new tile of the rank, the
    // 80-bit product that the chance node would form, held exactly.
    std::array<std::array<Extended, max_leaf_units + 1>, 2> term;
};

// Built at the first call, from the heuristic tables and in the calling thread's rounding.
const LeafTables& leaf_tables();

// The eight line values of a Board, so that the value of the Board with one new tile comes from
// two more table reads: a tile changes only its row and its column.
struct LeafBase {
    const LeafTables* t = nullptr;
    Line rows[4];
    Line cols[4];
    int row_units[4];
    int col_units[4];
    int units;

    LeafBase() = default;  // for a chance node with no leaf children
    LeafBase(const LeafTables& tables, Board b) : t(&tables) {
        const Board columns = transpose(b);
        units = 100;
        for (int i = 0; i < 4; ++i) {
            rows[i] = row_line(b, i);
            cols[i] = row_line(columns, i);
            row_units[i] = t->line_units[rows[i]];
            col_units[i] = t->line_units[cols[i]];
            units += row_units[i] + col_units[i];
        }
    }

    // board_heur, in thousands, of the Board with a tile of the rank in the empty cell.
    int with_tile(int cell, int rank) const {
        const int r = cell >> 2;
        const int c = cell & 3;
        const Line row = static_cast<Line>(rows[r] | (rank << (4 * c)));
        const Line col = static_cast<Line>(cols[c] | (rank << (4 * r)));
        return units - row_units[r] - col_units[c] + t->line_units[row] + t->line_units[col];
    }

    // The chance node's term for that leaf.
    Extended term(int cell, int rank) const { return t->term[rank - 1][with_tile(cell, rank)]; }
};

}  // namespace TILEMIND_ARITH_NS
