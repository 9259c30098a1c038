/*
 * Prints the Board row by row, cell 4 * r + c being column c of row r.
 */
#include "board/view.h"

#include "runtime/console.h"

void show_board(Board b) {
    for (int r = 0; r < 4; ++r) {
        write_line(
            format_text("%4d %4d %4d %4d",
                        {tile_values[rank_at(b, 4 * r)], tile_values[rank_at(b, 4 * r + 1)],
                         tile_values[rank_at(b, 4 * r + 2)], tile_values[rank_at(b, 4 * r + 3)]}));
    }
}
