#include "game/game.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "board/eval.h"
#include "board/moves.h"
#include "board/view.h"
#include "game/json_trace.h"
#include "game/position.h"
#include "game/random.h"
#include "game/record.h"
#include "runtime/console.h"

namespace {

// The shown score: the tiles as if built from 2s, less the 4s placed after moves. Both are
// integers, board_score below 2^24: the difference is exact in a double.
double shown_score(Board b, std::int32_t spawn_penalty) {
    return static_cast<double>(board_score(b)) - static_cast<double>(spawn_penalty);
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

// The text of the turn line, and of the end: the final grid and the game-over or stop line.
void write_turn_line(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
    write_line(format_text("Move %d , current score=%.0f, %d",
                           {turn, shown_score(board, spawn_penalty), spawn_penalty}));
}

void write_text_end(const GameEnd& e) {
    show_board(e.board);
    const double score = shown_score(e.board, e.spawn_penalty);
    if (!e.stopped) {
        write_line(
            format_text("Game Over. Your score is %.0f. The hightest rank you achieved was %d.",
                        {score, max_rank(e.board)}));
        return;
    }
    write_line(format_text(e.moves == 1 ? "Stopped after %d turn. " : "Stopped after %d turns. ",
                           {e.moves}) +
               format_text("Your score is %.0f. The hightest rank you achieved was %d.",
                           {score, max_rank(e.board)}));
}

std::int32_t highest_tile(Board b) {
    return std::int32_t{1} << max_rank(b);
}

// The shown score is a whole number; its double only carries it.
std::int64_t whole_score(Board b, std::int32_t spawn_penalty) {
    return std::llround(shown_score(b, spawn_penalty));
}

std::uint64_t moves_tried(const TurnRatings& ratings) {
    std::uint64_t sum = 0;
    for (const Rating& r : ratings) sum += static_cast<std::uint64_t>(r.moves_tried);
    return sum;
}

// One entry per turn: after an illegal move the turn's second choice replaces the first.
void record_turn(GameFigures* chart, std::int32_t turn, Board board, std::int32_t spawn_penalty,
                 const TurnRatings& ratings) {
    if (chart == nullptr) return;
    std::uint32_t slowest_ms = 0;
    for (const Rating& r : ratings) slowest_ms = std::max(slowest_ms, r.ms);
    const TurnFigures entry{turn, whole_score(board, spawn_penalty), highest_tile(board),
                            moves_tried(ratings), slowest_ms};
    if (!chart->turns.empty() && chart->turns.back().turn == turn) {
        chart->turns.back() = entry;
    } else {
        chart->turns.push_back(entry);
    }
}

void record_end(GameFigures* chart, const GameEnd& e) {
    if (chart == nullptr) return;
    chart->final_score = whole_score(e.board, e.spawn_penalty);
    chart->highest_tile = highest_tile(e.board);
    chart->stopped = e.stopped;
}

struct TextTrace {
    MoveChooser chooser;

    std::int32_t choose(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
        write_turn_line(turn, board, spawn_penalty);
        return chooser(board);
    }
    void illegal(std::int32_t, std::int32_t) { write_line("Illegal move!"); }
    void played() { write_line(""); }
    void end(const GameEnd& e) { write_text_end(e); }
};

// The text trace, its chooser writing the same lines as TextTrace's and handing back the
// ratings for the record.
struct ChartedTextTrace {
    RatedChooser chooser;
    GameFigures* chart;

    std::int32_t choose(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
        write_turn_line(turn, board, spawn_penalty);
        TurnRatings ratings;
        const std::int32_t code = chooser(board, ratings);
        record_turn(chart, turn, board, spawn_penalty, ratings);
        return code;
    }
    void illegal(std::int32_t, std::int32_t) { write_line("Illegal move!"); }
    void played() { write_line(""); }
    void end(const GameEnd& e) {
        write_text_end(e);
        record_end(chart, e);
    }
};

struct JsonTrace {
    RatedChooser chooser;
    GameFigures* chart;

    std::int32_t choose(std::int32_t turn, Board board, std::int32_t spawn_penalty) {
        TurnRatings ratings;
        const std::int32_t code = chooser(board, ratings);
        write_line(json_played({turn, shown_score(board, spawn_penalty), spawn_penalty}, board,
                               &ratings, code, code, "engine"));
        record_turn(chart, turn, board, spawn_penalty, ratings);
        return code;
    }
    void illegal(std::int32_t turn, std::int32_t code) { write_line(json_illegal(turn, code)); }
    void played() {}
    void end(const GameEnd& e) {
        write_line(json_result(
            {e.stopped, e.moves, shown_score(e.board, e.spawn_penalty), max_rank(e.board)},
            e.board));
        record_end(chart, e);
    }
};

// Writes nothing: counts what the table of many games needs.
struct QuietTrace {
    RatedChooser chooser;
    GameResult result{};

    std::int32_t choose(std::int32_t, Board board, std::int32_t) {
        TurnRatings ratings;
        const std::int32_t code = chooser(board, ratings);
        result.moves_tried += moves_tried(ratings);
        return code;
    }
    void illegal(std::int32_t, std::int32_t) {}
    void played() {}
    void end(const GameEnd& e) {
        result.score = whole_score(e.board, e.spawn_penalty);
        result.highest_tile = highest_tile(e.board);
        result.turns = e.moves;
    }
};

}  // namespace

void run_game(MoveChooser chooser, std::int32_t turn_limit, LookAhead ahead) {
    TextTrace trace{chooser};
    play(trace, turn_limit, ahead);
}

void run_game_charted(RatedChooser chooser, std::int32_t turn_limit, LookAhead ahead,
                      GameFigures& chart) {
    ChartedTextTrace trace{chooser, &chart};
    play(trace, turn_limit, ahead);
}

void run_game_json(RatedChooser chooser, std::int32_t turn_limit, LookAhead ahead,
                   GameFigures* chart) {
    // The trace is a record of the game: its seed first, so that a reader can replay it.
    write_line(record_start_json(generator_seed));
    JsonTrace trace{chooser, chart};
    play(trace, turn_limit, ahead);
}

GameResult run_game_quietly(std::uint32_t seed, RatedChooser chooser, std::int32_t turn_limit) {
    const auto start = std::chrono::steady_clock::now();
    generator_seed = seed;
    QuietTrace trace{chooser};
    play(trace, turn_limit, nullptr);
    trace.result.seed = seed;
    trace.result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return trace.result;
}
