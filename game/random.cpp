#include "game/random.h"

#include "runtime/console.h"

// constinit: no initialisation at run time, so every access reads the thread's variable directly
// instead of through an initialising wrapper (which UBSan took for a null reference).
constinit thread_local std::uint32_t generator_seed = 0;

std::uint32_t random_below(std::uint32_t n) {
    generator_seed = generator_seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(generator_seed) * n) >> 32);
}

int random_tile_rank() {
    return random_below(9) == 0 ? 2 : 1;
}

Board insert_tile_rand(std::int32_t rank, Board board) {
    const int empty = empty_cell_count(board);
    if (empty == 0) {
        write_line("insert_tile_rand:no open spots!");
        return board;
    }
    std::uint32_t n = random_below(static_cast<std::uint32_t>(empty));
    for (int k = 0; k < 16; ++k) {
        if (rank_at(board, k) != 0) continue;
        if (n == 0) return with_rank(board, k, rank);
        --n;
    }
    return board;
}

Board opening_board() {
    Board b = 0;
    for (int i = 0; i < 2; ++i) {
        const int rank = random_tile_rank();
        b = insert_tile_rand(rank, b);
    }
    return b;
}

Board peek_tile(Board moved, int turns_later) {
    const std::uint32_t seed = generator_seed;
    for (int i = 0; i < 2 * turns_later; ++i) random_below(1);
    const int rank = random_tile_rank();
    const Board placed = insert_tile_rand(rank, moved);
    generator_seed = seed;
    return placed;
}
