#include "game/game.h"

#include "board/eval.h"
#include "board/moves.h"
#include "board/view.h"
#include "runtime/console.h"
#include "game/random.h"

namespace {

bool has_move(Board b) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) return true;
    }
    return false;
}

// The shown score: the tiles as if built from 2s, less the 4s placed after moves. Both are
// integers, board_score below 2^24: the difference is exact in a double.
double shown_score(Board b, std::int32_t spawn_penalty) {
    return static_cast<double>(board_score(b)) - static_cast<double>(spawn_penalty);
}

}  // namespace

void run_game(MoveChooser chooser) {
    Board board = opening_board();
    std::int32_t moves = 0;
    std::int32_t spawn_penalty = 0;
    while (has_move(board)) {
        write_line(format_text("Move %d , current score=%.0f, %d",
                               {moves + 1, shown_score(board, spawn_penalty), spawn_penalty}));
        const std::int32_t code = chooser(board);
        if (code < 0) break;
        // apply_move gives the empty Board for a code above 3: refuse it like a move that
        // changes nothing rather than play it.
        const Board next = code <= 3 ? apply_move(board, code) : board;
        if (next == board) {
            write_line("Illegal move!");
            continue;
        }
        const int rank = random_tile_rank();
        if (rank == 2) spawn_penalty += 4;
        board = insert_tile_rand(rank, next);
        write_line("");
        ++moves;
    }
    show_board(board);
    write_line(format_text("Game Over. Your score is %.0f. The hightest rank you achieved was %d.",
                           {shown_score(board, spawn_penalty), max_rank(board)}));
}
