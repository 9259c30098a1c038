/*
 * Deals and advances positions by lending each one's seed to the thread's generator for its draws,
 * then putting the old value back. A position therefore continues with the same tiles whenever it
 * is played on.
 */
#include "game/position.h"

#include "board/eval.h"
#include "board/moves.h"
#include "game/random.h"

Position opening_position(std::uint32_t seed) {
    const std::uint32_t saved = generator_seed;
    generator_seed = seed;
    Position p;
    p.board = opening_board();
    // Read only after the deal, which draws a rank and a cell for each of two tiles.
    p.seed = generator_seed;
    generator_seed = saved;
    return p;
}

std::optional<Position> play_move(const Position& position, MoveCode move) {
    if (move < 0 || move > 3) return std::nullopt;
    const Board next = apply_move(position.board, move);
    if (next == position.board) return std::nullopt;
    const std::uint32_t saved = generator_seed;
    generator_seed = position.seed;
    Position p = position;
    // The same steps as the game loop: the rank, the penalty, then the cell.
    const int rank = random_tile_rank();
    if (rank == 2) p.spawn_penalty += 4;
    // The tile goes on the slid Board; until here p.board still holds the one before the move.
    p.board = insert_tile_rand(rank, next);
    p.seed = generator_seed;
    ++p.moves;
    generator_seed = saved;
    return p;
}

bool has_move(Board board) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(board, code) != board) return true;
    }
    return false;
}

double shown_score(const Position& position) {
    return static_cast<double>(board_score(position.board)) -
           static_cast<double>(position.spawn_penalty);
}
