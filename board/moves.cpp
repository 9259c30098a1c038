#include "board/moves.h"

MoveTable line_moves;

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
    // Sliding towards cell 3 is sliding the mirrored Line towards cell 0, mirrored back.
    for (unsigned i = 0; i < 65536; ++i) {
        const Line l = static_cast<Line>(i);
        const Line m = mirror_line(l);
        const std::uint32_t toward_0 = l ^ slide_line(l);
        const std::uint32_t toward_3 = l ^ mirror_line(slide_line(m));
        line_moves[l] = toward_0 | (toward_3 << 16);
    }
}
