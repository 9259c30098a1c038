#include "game/game.h"

#include "board/eval.h"
#include "board/moves.h"
#include "board/view.h"
#include "game/json_trace.h"
#include "game/random.h"
#include "runtime/console.h"

namespace {

bool has_move(Board b) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) return true;
    }
    return false;
}

// The shown score: the tiles as if built from 2s, less the 4s placed after moves.
long double shown_score(Board b, std::int32_t spawn_penalty) {
    return static_cast<long double>(board_score(b)) - static_cast<long double>(spawn_penalty);
}

// How the game ended: no move left or the chooser gave up, or stopped at the turn limit.
struct GameEnd {
    Board board;
    std::int32_t moves;
    std::int32_t spawn_penalty;
    bool stopped;
};

// One game, its trace written by `trace` and the Boards ahead told to `ahead`: choose(turn, board,
// penalty) writes what comes before the move and returns the code; illegal(turn, code), played()
// and end(GameEnd) the rest.
template <class Trace>
void play(Trace& trace, std::int32_t turn_limit, LookAhead ahead) {
    Board board = opening_board();
    std::int32_t moves = 0;
    std::int32_t spawn_penalty = 0;
    bool stopped = false;
    while (has_move(board)) {
        if (moves == turn_limit) {
            stopped = true;
            break;
        }
        if (ahead != nullptr) ahead(board, peek_tile);
        const std::int32_t code = trace.choose(moves + 1, board, spawn_penalty);
        if (code < 0) break;
        // apply_move gives the empty Board for a code above 3: refuse it like a move that
        // changes nothing rather than play it.
        const Board next = code <= 3 ? apply_move(board, code) : board;
        if (next == board) {
            trace.illegal(moves + 1, code);
            continue;
        }
        const int rank = random_tile_rank();
        if (rank == 2) spawn_penalty += 4;
        board = insert_tile_rand(rank, next);
        trace.played();
        ++moves;
    }
    if (ahead != nullptr) ahead(board, nullptr);
    trace.end(GameEnd{board, moves, spawn_penalty, stopped});
}

struct TextTrace {
    MoveChooser chooser;

    std::int32_t choose(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
        write_line(format_text("Move %d , current score=%.0f, %d",
                               {turn, shown_score(board, spawn_penalty), spawn_penalty}));
        return chooser(board);
    }
    void illegal(std::int32_t, std::int32_t) { write_line("Illegal move!"); }
    void played() { write_line(""); }
    void end(const GameEnd& e) {
        show_board(e.board);
        const long double score = shown_score(e.board, e.spawn_penalty);
        if (!e.stopped) {
            write_line(
                format_text("Game Over. Your score is %.0f. The hightest rank you achieved was %d.",
                            {score, max_rank(e.board)}));
            return;
        }
        write_line(
            format_text(e.moves == 1 ? "Stopped after %d turn. " : "Stopped after %d turns. ",
                        {e.moves}) +
            format_text("Your score is %.0f. The hightest rank you achieved was %d.",
                        {score, max_rank(e.board)}));
    }
};

struct JsonTrace {
    RatedChooser chooser;

    std::int32_t choose(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
        TurnRatings ratings;
        const std::int32_t code = chooser(board, ratings);
        write_line(json_turn({turn, shown_score(board, spawn_penalty), spawn_penalty}, board,
                             ratings, code));
        return code;
    }
    void illegal(std::int32_t turn, std::int32_t code) { write_line(json_illegal(turn, code)); }
    void played() {}
    void end(const GameEnd& e) {
        write_line(json_result(
            {e.stopped, e.moves, shown_score(e.board, e.spawn_penalty), max_rank(e.board)},
            e.board));
    }
};

}  // namespace

void run_game(MoveChooser chooser, std::int32_t turn_limit, LookAhead ahead) {
    TextTrace trace{chooser};
    play(trace, turn_limit, ahead);
}

void run_game_json(RatedChooser chooser, std::int32_t turn_limit, LookAhead ahead) {
    JsonTrace trace{chooser};
    play(trace, turn_limit, ahead);
}
