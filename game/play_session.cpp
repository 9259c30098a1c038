/*
 * Holds a game as its present position and a stack of turns, each with the position it was played
 * from. A move pushes a turn and undo restores the stored position, so nothing has to be played
 * backwards. The record text is rebuilt from the same stack.
 */
#include "game/play_session.h"

#include "board/moves.h"

PlaySession::PlaySession() {
    new_game(0);
}

void PlaySession::new_game(std::uint32_t seed) {
    seed_ = seed;
    settings_ = default_search_settings;
    turns_.clear();
    now_ = opening_position(seed);
}

bool PlaySession::play(MoveCode move, Chooser by, const TurnRatings* ratings) {
    const std::optional<Position> next = play_move(now_, move);
    // Returning before the push leaves both the stack and the position untouched.
    if (!next) return false;
    SessionTurn turn{now_, move, by, std::nullopt};
    if (ratings != nullptr) turn.ratings = *ratings;
    turns_.push_back(turn);
    now_ = *next;
    return true;
}

bool PlaySession::undo() {
    if (turns_.empty()) return false;
    now_ = turns_.back().before;
    turns_.pop_back();
    return true;
}

std::string PlaySession::load(std::string_view text, std::string& warning) {
    const RecordRead r = read_record(text);
    // Nothing is assigned before this check, which is what keeps the old game on an error.
    if (!r.record) return r.error;
    const Record& record = *r.record;
    seed_ = record.seed;
    settings_ = record.settings;
    turns_.clear();
    for (const RecordTurn& t : record.turns) turns_.push_back({t.before, t.move, t.by, t.ratings});
    now_ = record.last;
    warning = r.warning;
    return "";
}

std::string PlaySession::record_text() const {
    std::string text = record_start_json(seed_, settings_) + "\n";
    for (const SessionTurn& t : turns_) {
        text += record_turn_json(t.before, t.move, t.by, t.ratings ? &*t.ratings : nullptr) + "\n";
    }
    if (over()) text += record_end_json(now_, false) + "\n";
    return text;
}

bool PlaySession::over() const {
    return !has_move(now_.board);
}

std::int32_t PlaySession::last_move() const {
    return turns_.empty() ? -1 : turns_.back().move;
}

std::int32_t PlaySession::new_tile() const {
    if (turns_.empty()) return -1;
    const SessionTurn& t = turns_.back();
    // Replays the move without its new tile: 2 2 0 0 moved left gives 4 0 0 0, so if the row is
    // now 4 0 0 2, the tile is at column 3.
    const Board moved = apply_move(t.before.board, t.move);
    for (int k = 0; k < 16; ++k) {
        if (rank_at(moved, k) == 0 && rank_at(now_.board, k) != 0) return k;
    }
    return -1;
}
