/*
 * Writes a game's record line by line and reads one back by playing it again. Reader takes the
 * seed and settings from the first line, then hands every later line to line(), which compares it
 * with record_.last before play_move carries that position forward. The order matters, because a
 * turn is judged against the state that the turns before it left. The first disagreement sets the
 * error and ends the read without a record. Ratings are read for their form alone and are not
 * computed again.
 */
#include "game/record.h"

#include "board/board_text.h"
#include "board/eval.h"
#include "game/json_trace.h"
#include "runtime/json_reader.h"
#include "search/settings.h"

namespace {

constexpr std::string_view record_name = "tilemind";

std::string_view chooser_name(Chooser by) {
    return by == Chooser::engine ? "engine" : "person";
}

TurnFacts facts_of(const Position& p) {
    return {p.moves + 1, shown_score(p), p.spawn_penalty};
}

// Takes what find() gives, null included, so a missing member, a wrong type and an unknown name
// all come back as nothing.
std::optional<MoveCode> move_of(const JsonValue* v) {
    if (v == nullptr || !v->is_string()) return std::nullopt;
    for (MoveCode code = 0; code < 4; ++code) {
        if (v->text == move_name(code)) return code;
    }
    return std::nullopt;
}

std::optional<Board> board_of(const JsonValue* v) {
    if (v == nullptr || !v->is_string() || !v->text.starts_with("0x")) return std::nullopt;
    const BoardText b = parse_board(v->text);
    if (!b.ok) return std::nullopt;
    return b.board;
}

}  // namespace

// The array must hold the moves in code order, so a swapped or repeated move is refused and the
// index into the result can serve as the move code.
std::optional<TurnRatings> read_ratings(const JsonValue* v) {
    if (v == nullptr || v->kind != JsonValue::Kind::array || v->items.size() != 4) {
        return std::nullopt;
    }
    TurnRatings ratings;
    for (MoveCode code = 0; code < 4; ++code) {
        const JsonValue& item = v->items[static_cast<std::size_t>(code)];
        const auto move = move_of(item.find("move"));
        const JsonValue* rating = item.find("rating");
        const JsonValue* tried = item.find("moves_tried");
        const JsonValue* hits = item.find("cache_hits");
        const JsonValue* ms = item.find("ms");
        // An empty optional equals no code, so an item whose move is missing or unknown fails this
        // comparison too.
        if (move != code || rating == nullptr || tried == nullptr || hits == nullptr ||
            ms == nullptr) {
            return std::nullopt;
        }
        const auto value = rating->as_float();
        const auto t = tried->whole(0, INT32_MAX);
        const auto h = hits->whole(0, INT32_MAX);
        const auto m = ms->whole(0, UINT32_MAX);
        // These test for an absent value, not for zero: a rating of 0 or a time of 0 ms is kept.
        if (!value || !t || !h || !m) return std::nullopt;
        ratings[static_cast<std::size_t>(code)] = {*value, static_cast<std::int32_t>(*t),
                                                   static_cast<std::int32_t>(*h),
                                                   static_cast<std::uint32_t>(*m)};
    }
    return ratings;
}

namespace {

// The lines of the text with their line ends taken off, and where each ends in the text.
struct TextLine {
    // A view into the caller's text, which must outlive the Reader.
    std::string_view text;
    std::size_t start;
    std::size_t end;  // just past its line end
    bool complete;    // it has a line end
};

// Offsets count the bytes of the original text, line ends included, so that a writer can cut
// there. For "ab", CR LF, "cd" the first line is "ab" with start 0 and end 4, the second "cd" with
// start 4, end 6 and complete false. A text that ends in a line end yields no empty line after it,
// while an empty line in the middle is kept, so the line numbers in messages stay right.
std::vector<TextLine> lines_of(std::string_view text) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const bool complete = nl != std::string_view::npos;
        const std::size_t stop = complete ? nl : text.size();
        std::string_view line = text.substr(start, stop - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back({line, start, complete ? nl + 1 : text.size(), complete});
        start = complete ? nl + 1 : text.size();
    }
    return lines;
}

// Good for one read(), which moves record_ out. Between lines it carries the replayed position in
// record_.last and two flags: whether an illegal_move line is due, and whether the chooser had no
// move.
class Reader {
  public:
    explicit Reader(std::string_view text) : lines_(lines_of(text)) {}

    RecordRead read() {
        RecordRead result;
        // A last line without its line end that does not read is what a run ended while
        // writing leaves behind: left out, and said.
        if (!lines_.empty() && !lines_.back().complete && !parse_json(lines_.back().text).value) {
            // The number is taken before pop_back, while the size still counts the dropped line.
            result.warning = "line " + std::to_string(lines_.size()) +
                             ": cut short, left out (the run that wrote it ended while writing)";
            lines_.pop_back();
        }
        // Must come after the cut, which can remove the sole line, and before start(), which reads
        // lines_[0].
        if (lines_.empty()) return fail(result, 1, "no first line: the file is empty");
        if (!start(result)) return result;
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            if (!line(result, i)) return result;
        }
        // A dropped last line lies past this offset, so a writer that carries on here replaces it.
        record_.kept_bytes = lines_.back().end;
        // The optional is empty when no result was read. Both offsets are then equal, and cutting
        // at result_offset is right with or without a result.
        if (!record_.stopped) record_.result_offset = record_.kept_bytes;
        result.record = std::move(record_);
        return result;
    }

  private:
    static RecordRead& fail(RecordRead& r, std::size_t line, const std::string& what) {
        r.error = "line " + std::to_string(line) + ": " + what;
        return r;
    }
    bool turn_fail(RecordRead& r, std::size_t i, const std::string& what) {
        fail(r, i + 1, "turn " + std::to_string(record_.last.moves + 1) + ": " + what);
        return false;
    }

    bool start(RecordRead& r) {
        const JsonParse p = parse_json(lines_[0].text);
        const JsonValue* name = p.value ? p.value->find("record") : nullptr;
        if (name == nullptr || !name->is_string() || name->text != record_name) {
            fail(r, 1, "not a record of tilemind (no {\"record\":\"tilemind\",...} first)");
            return false;
        }
        const JsonValue* seed = p.value->find("seed");
        const auto s = seed != nullptr ? seed->whole(0, UINT32_MAX) : std::nullopt;
        if (!s) {
            fail(r, 1, "no seed from 0 to 4294967295");
            return false;
        }
        record_.seed = static_cast<std::uint32_t>(*s);
        // The replay starts here; the first turn line is compared with this position.
        record_.last = opening_position(record_.seed);
        return settings(r, *p.value);
    }

    // The search settings that the record's ratings were made with, for a reader to rate its
    // other turns alike.
    bool settings(RecordRead& r, const JsonValue& v) {
        const std::string error = read_settings(v, record_.settings);
        if (!error.empty()) fail(r, 1, error);
        return error.empty();
    }

    // Checks what a turn's or the result's object says of the position against the replay.
    bool same_position(RecordRead& r, std::size_t i, const JsonValue& v, const char* turns_key,
                       std::int64_t turns) {
        const Position& p = record_.last;
        const JsonValue* t = v.find(turns_key);
        // The result of whole() is an optional, so a value that is no whole number in range is
        // unequal to turns and fails here as well. After three moves a turn line must say "turn"
        // 4, the result "turns" 3.
        if (t == nullptr || t->whole(INT32_MIN, INT32_MAX) != turns) {
            return turn_fail(r, i,
                             std::string("\"") + turns_key + "\" is not " + std::to_string(turns));
        }
        const auto board = board_of(v.find("board"));
        if (!board) return turn_fail(r, i, "no Board (\"board\":\"0x...\")");
        if (*board != p.board) {
            return turn_fail(
                r, i, "the Board is " + board_hex(*board) + ", the replay's " + board_hex(p.board));
        }
        const JsonValue* score = v.find("score");
        // Made an integer so that the comparison with the recorded value is exact.
        const auto want = static_cast<std::int64_t>(shown_score(p));
        if (score == nullptr || score->whole(INT64_MIN, INT64_MAX) != want) {
            return turn_fail(r, i, "the score is not the replay's " + std::to_string(want));
        }
        return true;
    }

    // The order of the tests carries the rules: nothing may follow a result, result and
    // illegal_move objects are told apart by their key, and what remains must be a turn of the
    // replayed position.
    bool line(RecordRead& r, std::size_t i) {
        const JsonParse p = parse_json(lines_[i].text);
        if (!p.value || p.value->kind != JsonValue::Kind::object) {
            fail(r, i + 1, p.value ? "not a JSON object" : "not JSON: " + p.error);
            return false;
        }
        const JsonValue& v = *p.value;
        // Asks whether a result was read, not what it said: an optional holding false, for "game
        // over", counts as true here.
        if (record_.stopped) return turn_fail(r, i, "a line after the result");
        if (v.find("result") != nullptr) return end(r, i, v);
        if (v.find("illegal_move") != nullptr) {
            // Only after the turn object of a move that changed nothing, which is not played.
            if (!pending_illegal_ ||
                v.find("turn")->whole(0, INT32_MAX) != record_.last.moves + 1) {
                return turn_fail(r, i, "an illegal move that no turn asked for");
            }
            // The position has not moved, so the next turn line bears the same turn number again.
            pending_illegal_ = false;
            return true;
        }
        if (pending_illegal_) return turn_fail(r, i, "the move changes nothing");
        // Widened before the addition, so that the sum cannot overflow 32 bits.
        if (!same_position(r, i, v, "turn", std::int64_t{record_.last.moves} + 1)) return false;
        const JsonValue* penalty = v.find("penalty");
        if (penalty == nullptr || penalty->whole(0, INT32_MAX) != record_.last.spawn_penalty) {
            return turn_fail(
                r, i,
                "the penalty is not the replay's " + std::to_string(record_.last.spawn_penalty));
        }
        RecordTurn turn;
        turn.offset = lines_[i].start;
        // Copied now, because record_.last is replaced once the move is played.
        turn.before = record_.last;
        const JsonValue* by = v.find("by");
        if (by == nullptr || !by->is_string() || (by->text != "engine" && by->text != "person")) {
            return turn_fail(r, i, "no \"by\":\"engine\" or \"person\"");
        }
        turn.by = by->text == "engine" ? Chooser::engine : Chooser::person;
        // Ratings may be left out, but ratings that are present must read.
        if (v.find("ratings") != nullptr) {
            turn.ratings = read_ratings(v.find("ratings"));
            if (!turn.ratings) return turn_fail(r, i, "ratings that do not read");
        }
        const JsonValue* move = v.find("move");
        if (move != nullptr && move->is_null()) {
            // The chooser had no move: the result must follow.
            gave_up_ = true;
            return true;
        }
        const auto code = move_of(move);
        if (!code)
            return turn_fail(r, i, "no move (\"move\":\"up\", \"down\", \"left\" or \"right\")");
        turn.move = *code;
        const auto next = play_move(record_.last, *code);
        if (!next) {
            // The turn is dropped, not stored, and the next line has to be the illegal_move
            // object.
            pending_illegal_ = true;
            return true;
        }
        record_.last = *next;
        // One turn is stored for each move played, so turns[k].before.moves is k.
        record_.turns.push_back(turn);
        return true;
    }

    // Called only when the "result" member exists, so its pointer needs no test.
    bool end(RecordRead& r, std::size_t i, const JsonValue& v) {
        if (pending_illegal_) return turn_fail(r, i, "the move changes nothing");
        const JsonValue* result = v.find("result");
        const bool stopped = result->is_string() && result->text == "stopped";
        const bool over = result->is_string() && result->text == "game over";
        if (!stopped && !over)
            return turn_fail(r, i, "a result that is not \"game over\" or \"stopped\"");
        // "stopped" is accepted at any position; "game over" needs a Board without moves or a
        // chooser that gave up.
        if (over && has_move(record_.last.board) && !gave_up_) {
            return turn_fail(r, i, "\"game over\" where the replay has a move left");
        }
        if (!same_position(r, i, v, "turns", record_.last.moves)) return false;
        // Fills the optional for both outcomes, which closes the record to further lines.
        record_.stopped = stopped;
        record_.result_offset = lines_[i].start;
        return true;
    }

    std::vector<TextLine> lines_;
    Record record_;
    bool pending_illegal_ = false;
    bool gave_up_ = false;
};

}  // namespace

// Starts from the defaults so that an absent member keeps its default. The depth must be read
// first, since the cache depth is derived from it and the recorded one is merely checked: with
// depth 8 a "cache_depth" other than 6 is refused. On an error s may already be partly changed.
std::string read_settings(const JsonValue& v, SearchSettings& s) {
    s = default_search_settings;
    if (const JsonValue* depth = v.find("depth")) {
        const auto d = depth->whole(min_search_depth, max_search_depth);
        if (!d) {
            return "a \"depth\" that is not from " + std::to_string(min_search_depth) + " to " +
                   std::to_string(max_search_depth);
        }
        s.depth = static_cast<std::int32_t>(*d);
        s.cache_depth = cache_depth_for(s.depth);
    }
    if (const JsonValue* cache = v.find("cache_depth")) {
        if (cache->whole(INT32_MIN, INT32_MAX) != s.cache_depth) {
            return "a \"cache_depth\" that is not " + std::to_string(s.cache_depth) +
                   ", 2 less than the depth";
        }
    }
    if (const JsonValue* floor = v.find("probability_floor")) {
        const auto f = floor->as_float();
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused too.
        if (!f || !(*f >= min_probability_floor) || *f > 1.0f) {
            return "a \"probability_floor\" that is not from 1e-06 to 1";
        }
        s.min_probability = *f;
    }
    return "";
}

std::string settings_members(const SearchSettings& s) {
    return "\"version\":\"" TILEMIND_VERSION "\",\"depth\":" + std::to_string(s.depth) +
           ",\"cache_depth\":" + std::to_string(s.cache_depth) +
           ",\"probability_floor\":" + json_number(s.min_probability);
}

// This program's settings go through the same parser as the object's, so both sides are compared
// in parsed form, by kind and text. The names are tried in the order settings_members writes them,
// which decides the one reported.
std::string differing_setting(const JsonValue& object) {
    const JsonParse mine = parse_json('{' + settings_members() + '}');
    const JsonValue& m = *mine.value;
    for (std::size_t i = 0; i < m.names.size(); ++i) {
        const JsonValue* theirs = object.find(m.names[i]);
        if (theirs == nullptr || theirs->kind != m.values[i].kind ||
            theirs->text != m.values[i].text) {
            return m.names[i];
        }
    }
    return "";
}

std::string record_start_json(std::uint32_t seed, const SearchSettings& settings) {
    return "{\"record\":\"" + std::string(record_name) + "\"," + settings_members(settings) +
           ",\"seed\":" + std::to_string(seed) + '}';
}

std::string record_turn_json(const Position& before, MoveCode move, Chooser by,
                             const TurnRatings* ratings) {
    // Without ratings there is no best move, and -1, which is no move code, stands for that.
    const std::int32_t best = ratings != nullptr ? best_move(*ratings) : -1;
    // The Board written is the one before the move, which is what the reader compares with its
    // replay.
    return json_played(facts_of(before), before.board, ratings, best, move, chooser_name(by));
}

std::string record_end_json(const Position& last, bool stopped) {
    return json_result({stopped, last.moves, shown_score(last), max_rank(last.board)}, last.board);
}

RecordRead read_record(std::string_view text) {
    return Reader(text).read();
}
