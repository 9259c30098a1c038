/*
 * Builds each JSON object by joining text, so the order of the joins is the order of the keys. The
 * helpers return runs of fields without braces; the exported functions join these runs with commas
 * and add the braces. No newline is added, which leaves ending the line to the caller.
 */
#include "game/json_trace.h"

#include <charconv>
#include <cmath>

#include "board/board_text.h"
#include "board/eval.h"

std::string json_number(double value) {
    // Tested first because to_chars would write inf or nan, which are not JSON.
    if (!std::isfinite(value)) return "null";
    // to_chars never looks at the locale, unlike printf.
    char buf[32];
    // Nine digits need at most 16 characters, as in -1.23456789e-308, so the buffer cannot run out
    // and r.ec is not checked.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
    return std::string(buf, r.ptr);
}

std::string json_string(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters; as unsigned values they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if (byte < 0x20) {
            s += "\\u00";
            s += hex[byte >> 4];
            s += hex[byte & 15];
        } else {
            s += c;
        }
    }
    return s + '"';
}

namespace {

// Escapes nothing, so it is only for text without quotes, backslashes or control characters; other
// text needs json_string.
std::string quoted(std::string_view s) {
    return '"' + std::string(s) + '"';
}

// The range check keeps a negative code, which ends the game, and a code above 3 away from
// move_name.
std::string json_move(std::int32_t code) {
    return code >= 0 && code <= 3 ? quoted(move_name(code)) : "null";
}

std::string board_field(Board board) {
    return "\"board\":" + quoted(board_hex(board));
}

std::string analysis_fields(Board board, const TurnRatings& ratings, std::int32_t best) {
    std::string s = "\"heur\":" + json_number(board_heur(board)) +
                    ",\"actual\":" + json_number(board_score(board)) + ",\"ratings\":[";
    // The index into the ratings is the move code itself, so the array is in code order.
    for (MoveCode move = 0; move < 4; ++move) {
        const Rating& r = ratings[move];
        if (move > 0) s += ',';
        s += "{\"move\":" + json_move(move) + ",\"rating\":" + json_number(r.value) +
             ",\"moves_tried\":" + std::to_string(r.moves_tried) +
             ",\"cache_hits\":" + std::to_string(r.cache_hits) + ",\"ms\":" + std::to_string(r.ms) +
             '}';
    }
    return s + "],\"best\":" + json_move(best);
}

std::string turn_fields(const TurnFacts& facts, Board board) {
    return "\"turn\":" + std::to_string(facts.turn) +
           ",\"score\":" + json_number(static_cast<double>(facts.score)) +
           ",\"penalty\":" + std::to_string(facts.spawn_penalty) + ',' + board_field(board);
}

}  // namespace

std::string json_analysis(Board board, const TurnRatings& ratings, std::int32_t best) {
    return '{' + board_field(board) + ',' + analysis_fields(board, ratings, best) + '}';
}

std::string json_turn(const TurnFacts& facts, Board board, const TurnRatings& ratings,
                      std::int32_t best) {
    return '{' + turn_fields(facts, board) + ',' + analysis_fields(board, ratings, best) + '}';
}

std::string json_played(const TurnFacts& facts, Board board, const TurnRatings* ratings,
                        std::int32_t best, std::int32_t move, std::string_view by) {
    std::string s = '{' + turn_fields(facts, board);
    // Without ratings the heur, actual, ratings and best keys are all left out, and `best` is
    // ignored.
    if (ratings != nullptr) s += ',' + analysis_fields(board, *ratings, best);
    return s + ",\"move\":" + json_move(move) + ",\"by\":" + quoted(by) + '}';
}

std::string json_illegal(std::int32_t turn, std::int32_t code) {
    // The code is written as a number because json_move would turn a code such as 4 into null.
    return "{\"turn\":" + std::to_string(turn) + ",\"illegal_move\":" + std::to_string(code) + '}';
}

std::string json_result(const EndFacts& result, Board board) {
    return "{\"result\":" + quoted(result.stopped ? "stopped" : "game over") +
           ",\"turns\":" + std::to_string(result.moves) +
           ",\"score\":" + json_number(static_cast<double>(result.score)) +
           ",\"highest_rank\":" + std::to_string(result.highest_rank) +
           ",\"board\":" + quoted(board_hex(board)) + '}';
}
