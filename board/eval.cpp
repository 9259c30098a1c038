#include "board/eval.h"

EvalTable score_line_table, heur_line_table;

namespace {

float line_score(const int (&r)[4]) {
    float score = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // The points scored by building a tile of 2^r out of 2s; 2^r is exact for r <= 15.
        if (r[k] >= 2) score += static_cast<float>((r[k] - 1) * (1 << r[k]));
    }
    return score;
}

float line_heur(const int (&r)[4]) {
    float heur = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (r[k] == 0) heur += 10000.0f;
    }
    // The first cell holding the largest rank, scanning from cell 0.
    int top = 0;
    for (int k = 1; k < 4; ++k) {
        if (r[k] > r[top]) top = k;
    }
    if (top == 0 || top == 3) heur += 20000.0f;
    for (int k = 0; k < 3; ++k) {
        if (r[k] - r[k + 1] == 1 || r[k + 1] - r[k] == 1) heur += 1000.0f;
    }
    if (r[0] < r[1] && r[1] < r[2] && r[2] < r[3]) heur += 10000.0f;
    if (r[0] > r[1] && r[1] > r[2] && r[2] > r[3]) heur += 10000.0f;
    return heur;
}

}  // namespace

void build_eval_tables() {
    for (unsigned l = 0; l < 65536; ++l) {
        const int r[4] = {static_cast<int>(l & 0xF), static_cast<int>((l >> 4) & 0xF),
                          static_cast<int>((l >> 8) & 0xF), static_cast<int>((l >> 12) & 0xF)};
        score_line_table[l] = line_score(r);
        heur_line_table[l] = line_heur(r);
    }
}
