#include "board/moves.h"

MoveTable left_delta, right_delta, up_delta, down_delta;

Line slide_line(Line l) {
    int a[4];
    for (int i = 0; i < 4; ++i) a[i] = (l >> (4 * i)) & 0xF;
    int j = 0;
    while (j < 3) {
        int k = j + 1;
        while (k < 4 && a[k] == 0) ++k;
        if (k == 4) break;
        if (a[j] == 0) {
            // Stay on j: the tile just moved may still merge with the next one.
            a[j] = a[k];
            a[k] = 0;
        } else if (a[j] == a[k] && a[j] != 15) {
            ++a[j];
            a[k] = 0;
            ++j;
        } else {
            ++j;
        }
    }
    return static_cast<Line>(a[0] | (a[1] << 4) | (a[2] << 8) | (a[3] << 12));
}

void build_move_tables() {
    // mirror_line is its own inverse, so every entry of every table is written exactly once.
    for (unsigned i = 0; i < 65536; ++i) {
        const Line l = static_cast<Line>(i);
        const Line s = slide_line(l);
        const Line m = mirror_line(l);
        const Line ms = mirror_line(s);
        left_delta[l] = static_cast<std::uint64_t>(l ^ s);
        right_delta[m] = static_cast<std::uint64_t>(m ^ ms);
        up_delta[l] = spread_column(l) ^ spread_column(s);
        down_delta[m] = spread_column(m) ^ spread_column(ms);
    }
}
