/*
 * Runs one game and a board analyser behind plain C functions that trade in JSON text. Each entry
 * point hands a lambda to the shared wrapper, which passes it the single session, stores the text
 * it returns in one static string and gives out a pointer to that string. Exceptions become error
 * objects there, so the lambdas return early only for bad input that they detect themselves.
 */
#include "web/engine.h"

#include <exception>
#include <string>
#include <string_view>

#include "board/board_text.h"
#include "board/eval.h"
#include "board/moves.h"
#include "game/json_trace.h"
#include "game/play_session.h"
#include "game/session_json.h"
#include "search/choose.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

namespace {

// The tables, built at the first call, and the page's game. (WebAssembly's floating point has
// one mode only and no traps: it needs no set-up.)
PlaySession& session() {
    // A static's initialiser runs once, so whichever entry point is called first, even the version
    // one, pays for the tables. They are built before the game below is constructed.
    static const bool ready = [] {
        build_move_tables();
        build_eval_tables();
        return true;
    }();
    (void)ready;
    static PlaySession game;
    return game;
}

// The answer of the last call, which its caller reads before the next one.
std::string answer;

template <class Work>
const char* reply(Work work) {
    try {
        // The work finishes before the old answer is replaced, so an argument may itself point
        // into the previous answer, as when an analysis is passed straight on to a move.
        answer = work(session());
    } catch (const std::exception& e) {
        answer = json_error(e.what());
    } catch (...) {
        answer = json_error("unknown failure");
    }
    return answer.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tm_version() {
    return reply(
        [](PlaySession&) { return std::string("{\"version\":\"" TILEMIND_VERSION "\"}"); });
}

EMSCRIPTEN_KEEPALIVE const char* tm_analyse(const char* board_text) {
    return reply([board_text](PlaySession&) {
        const std::string_view text = board_text != nullptr ? board_text : "";
        const BoardText b = parse_board(text);
        if (!b.ok) return json_error("analyse: " + board_text_error(text, b));
        TurnRatings ratings;
        // Fills the ratings as well as returning the best move, so it has to run before the JSON
        // is put together.
        const std::int32_t best = rate_board(b.board, ratings);
        return json_analysis(b.board, ratings, best);
    });
}

EMSCRIPTEN_KEEPALIVE const char* tm_new_game(unsigned seed) {
    return reply([seed](PlaySession& game) {
        game.new_game(seed);
        return session_state_json(game, false);
    });
}

EMSCRIPTEN_KEEPALIVE const char* tm_move(int code, int by_engine, const char* analysis) {
    return reply([=](PlaySession& game) {
        const std::string_view text = analysis != nullptr ? analysis : "";
        AnalysisRead read;
        if (!text.empty()) {
            // Checked against the current board before anything is played: a refused analysis
            // returns here with the game unchanged.
            read = read_analysis(text, game.now().board);
            if (!read.ratings) return json_error(read.error);
        }
        // Any nonzero flag counts as the engine. Without an analysis the ratings pointer is null.
        const bool moved = game.play(code, by_engine != 0 ? Chooser::engine : Chooser::person,
                                     read.ratings ? &*read.ratings : nullptr);
        return session_state_json(game, moved);
    });
}

EMSCRIPTEN_KEEPALIVE const char* tm_undo() {
    return reply([](PlaySession& game) {
        game.undo();
        return session_state_json(game, false);
    });
}

EMSCRIPTEN_KEEPALIVE const char* tm_state() {
    return reply([](PlaySession& game) { return session_state_json(game, false); });
}

EMSCRIPTEN_KEEPALIVE const char* tm_record() {
    // The literal has no quotes around the value because json_string supplies them.
    return reply(
        [](PlaySession& game) { return "{\"record\":" + json_string(game.record_text()) + '}'; });
}

EMSCRIPTEN_KEEPALIVE const char* tm_load_record(const char* text) {
    return reply([text](PlaySession& game) {
        std::string warning;
        const std::string error = game.load(text != nullptr ? text : "", warning);
        // An empty error means success; a warning does not stop the load and goes out with the
        // loaded game.
        if (!error.empty()) return json_not_ok(error);
        return session_loaded_json(game, warning);
    });
}

}  // extern "C"
