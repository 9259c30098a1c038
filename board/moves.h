// The merge rule and the four moves, applied through per-Line delta tables.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

// One table serves all four moves: entry L holds, in its low 16 bits, the XOR of Line L and its
// result slid towards cell 0 (left for a row, up for a column), and in its high 16 bits the
// same towards cell 3 (right, down). XOR-ing a delta in at the place the Line came from
// performs the move on that Line only; columns are moved as the rows of the transposed Board.
// 256 KiB: four tables of Board-wide deltas took 2 MiB.
using MoveTable = std::array<std::uint32_t, 65536>;
extern MoveTable line_moves;

Line slide_line(Line l);

// Fills the table; called once at start-up, before any move.
void build_move_tables();

// The four rows of b, each moved towards cell 0 (toward_3 false) or cell 3: the XOR delta.
inline Board row_deltas(Board b, bool toward_3) {
    Board d = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t e = line_moves[row_line(b, i)];
        d |= Board{toward_3 ? e >> 16 : e & 0xFFFF} << (16 * i);
    }
    return d;
}

// The four moves at once, in code order, for b and its transpose t: each Line is read once for
// two directions. Each result comes with its own transpose, which its leaf values need: the
// rows of a left or right move and the columns of an up or down one come out as they are, the
// others are transposed back in pairs.
inline void apply_all_moves(Board b, Board t, Board (&out)[4], Board (&out_columns)[4]) {
    Board left = 0, right = 0, up = 0, down = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t row = line_moves[row_line(b, i)];
        left |= Board{row & 0xFFFF} << (16 * i);
        right |= Board{row >> 16} << (16 * i);
        const std::uint32_t col = line_moves[row_line(t, i)];
        up |= Board{col & 0xFFFF} << (16 * i);
        down |= Board{col >> 16} << (16 * i);
    }
    const BoardPair columns = transposed(BoardPair{up, down});
    const BoardPair rows = transposed(BoardPair{left, right});
    out[move_up] = b ^ columns[0];
    out[move_down] = b ^ columns[1];
    out[move_left] = b ^ left;
    out[move_right] = b ^ right;
    out_columns[move_up] = t ^ up;
    out_columns[move_down] = t ^ down;
    out_columns[move_left] = t ^ rows[0];
    out_columns[move_right] = t ^ rows[1];
}

inline Board apply_move(Board b, MoveCode code) {
    switch (code) {
        case move_up:
            return b ^ transpose(row_deltas(transpose(b), false));
        case move_down:
            return b ^ transpose(row_deltas(transpose(b), true));
        case move_left:
            return b ^ row_deltas(b, false);
        case move_right:
            return b ^ row_deltas(b, true);
        default:
            return 0;
    }
}
