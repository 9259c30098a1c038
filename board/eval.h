// Per-Line score and heuristic tables and the two board evaluators built on them.
#pragma once

#include <array>

#include "board/board.h"

using EvalTable = std::array<float, 65536>;
extern EvalTable score_line_table, heur_line_table;
static_assert(sizeof(EvalTable) * 2 == 512 * 1024);

// Fills both tables; called once at start-up, after build_move_tables.
void build_eval_tables();

// Every entry is a whole number and any sum of eight entries plus 100000 stays below 2^24,
// so these sums are exact in a float whatever the order of the additions.
inline float board_score(Board b) {
    return score_line_table[row_line(b, 0)] + score_line_table[row_line(b, 1)] +
           score_line_table[row_line(b, 2)] + score_line_table[row_line(b, 3)];
}

inline float board_heur(Board b) {
    float h = 100000.0f;
    for (int i = 0; i < 4; ++i) h += heur_line_table[row_line(b, i)];
    for (int i = 0; i < 4; ++i) h += heur_line_table[column_line(b, i)];
    return h;
}
