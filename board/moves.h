// The merge rule and the four moves, applied through per-Line delta tables.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

// Entry L of a table is the XOR of Line L and its result after the move: XOR-ing it in at the
// place the Line came from performs the move on that Line only. The column tables hold their
// deltas already spread into the place of column 0.
using MoveTable = std::array<std::uint64_t, 65536>;
extern MoveTable left_delta, right_delta, up_delta, down_delta;
static_assert(sizeof(MoveTable) * 4 == 2 * 1024 * 1024);

Line slide_line(Line l);

// Fills the four tables; called once at start-up, before any move.
void build_move_tables();

inline Board move_rows(Board b, const MoveTable& t) {
    Board r = b;
    for (int i = 0; i < 4; ++i) r ^= t[row_line(b, i)] << (16 * i);
    return r;
}

inline Board move_columns(Board b, const MoveTable& t) {
    Board r = b;
    for (int c = 0; c < 4; ++c) r ^= t[column_line(b, c)] << (4 * c);
    return r;
}

// The four moves at once, in code order: each Line is extracted once for two directions.
inline void apply_all_moves(Board b, Board (&out)[4]) {
    Board up = b, down = b, left = b, right = b;
    for (int i = 0; i < 4; ++i) {
        const Line col = column_line(b, i);
        up ^= up_delta[col] << (4 * i);
        down ^= down_delta[col] << (4 * i);
        const Line row = row_line(b, i);
        left ^= left_delta[row] << (16 * i);
        right ^= right_delta[row] << (16 * i);
    }
    out[move_up] = up;
    out[move_down] = down;
    out[move_left] = left;
    out[move_right] = right;
}

inline Board apply_move(Board b, MoveCode code) {
    switch (code) {
        case move_up:
            return move_columns(b, up_delta);
        case move_down:
            return move_columns(b, down_delta);
        case move_left:
            return move_rows(b, left_delta);
        case move_right:
            return move_rows(b, right_delta);
        default:
            return 0;
    }
}
