/*
 * Writes a play session as JSON and reads an analysis of a Board back from JSON. The state, a
 * single turn and a loaded game share the helpers for the turn number and the position, which
 * return members without braces so that each caller places its own commas. A loaded game nests its
 * turns and the current state in one object.
 */
#include "game/session_json.h"

#include "board/board_text.h"
#include "game/json_trace.h"
#include "runtime/console.h"
#include "runtime/json_reader.h"

namespace {

std::string json_bool(bool b) {
    return b ? "true" : "false";
}

// The fields that a position shows: its Board, its cells and its score.
std::string position_fields(const Position& p) {
    std::string s = "\"board\":\"" + board_hex(p.board) + "\",\"cells\":[";
    // Cells hold ranks in cell-index order, not tile values: a 4 appears as 2 and an empty cell as
    // 0.
    for (int k = 0; k < 16; ++k) {
        if (k > 0) s += ',';
        s += std::to_string(rank_at(p.board, k));
    }
    // The score is a JSON string, already formatted without decimals.
    return s + "],\"score\":\"" + format_text("%.0f", {shown_score(p)}) + '"';
}

std::string turn_number(const Position& p) {
    // Moves count those played, so the opening is turn 1.
    return "\"turn\":" + std::to_string(p.moves + 1);
}

}  // namespace

std::string session_state_json(const PlaySession& session, bool moved) {
    const Position& p = session.now();
    return "{\"seed\":" + std::to_string(session.seed()) + ',' + turn_number(p) + ',' +
           position_fields(p) + ",\"over\":" + json_bool(session.over()) +
           ",\"moved\":" + json_bool(moved) +
           ",\"last_move\":" + std::to_string(session.last_move()) +
           ",\"new_tile\":" + std::to_string(session.new_tile()) +
           ",\"can_undo\":" + json_bool(session.can_undo()) + '}';
}

std::string session_turn_json(const SessionTurn& turn) {
    const Position& p = turn.before;
    // A turn without ratings gets the bare JSON null, not a quoted string.
    const std::string analysis =
        turn.ratings ? json_analysis(p.board, *turn.ratings, best_move(*turn.ratings)) : "null";
    return '{' + turn_number(p) + ',' + position_fields(p) +
           ",\"move\":" + std::to_string(turn.move) + ",\"by\":\"" +
           (turn.by == Chooser::engine ? "engine" : "person") + "\",\"analysis\":" + analysis + '}';
}

std::string session_loaded_json(const PlaySession& session, std::string_view warning) {
    std::string s = "{\"ok\":true,\"seed\":" + std::to_string(session.seed()) +
                    ",\"warning\":" + json_string(warning) + ",\"turns\":[";
    bool first = true;
    for (const SessionTurn& t : session.turns()) {
        if (!first) s += ',';
        first = false;
        s += session_turn_json(t);
    }
    // Loading plays no move, hence moved is false.
    return s + "],\"state\":" + session_state_json(session, false) + '}';
}

AnalysisRead read_analysis(std::string_view text, Board board) {
    const JsonParse p = parse_json(text);
    if (!p.value || p.value->kind != JsonValue::Kind::object) {
        return {std::nullopt, "the analysis is not a JSON object"};
    }
    const JsonValue* of = p.value->find("board");
    const BoardText b = of != nullptr && of->is_string() ? parse_board(of->text) : BoardText{};
    if (!b.ok) return {std::nullopt, "the analysis names no Board"};
    // Ratings carry no Board once read, so a mismatch has to be caught here, before they are
    // returned.
    if (b.board != board) {
        return {std::nullopt, "the analysis is of the Board " + board_hex(b.board) + ", not of " +
                                  board_hex(board)};
    }
    const std::optional<TurnRatings> ratings = read_ratings(p.value->find("ratings"));
    if (!ratings) return {std::nullopt, "the analysis has no four ratings that read"};
    // Ratings and an error exclude each other: each failure above returns no ratings and a
    // message.
    return {ratings, ""};
}

std::string json_error(std::string_view error) {
    return "{\"error\":" + json_string(error) + '}';
}

std::string json_not_ok(std::string_view error) {
    return "{\"ok\":false,\"error\":" + json_string(error) + '}';
}
