// The console view of a Board: four lines of tile values, row 0 first.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

// The value of the tile of each rank; rank 0 is an empty cell.
constexpr std::array<std::int32_t, 16> tile_values = {
    0, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

void show_board(Board b);
