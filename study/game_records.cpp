#include "study/game_records.h"

#include <charconv>

#include "game/record.h"
#include "runtime/json_reader.h"
#include "runtime/plain_number.h"

namespace {

constexpr std::int32_t whole_games = -1;

std::string limit_text(std::int32_t turn_limit) {
    return turn_limit < 0 ? "whole games" : "--turns " + plain_int(turn_limit);
}

// The figures that a game's seed decides; its seconds are the run's, not the game's.
bool same_game(const GameResult& a, const GameResult& b) {
    return a.score == b.score && a.highest_tile == b.highest_tile && a.turns == b.turns &&
           a.moves_tried == b.moves_tried;
}

std::string line_error(std::size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// One line's game, or the error.
std::string parse_game(const JsonValue& v, GameResult& g, std::int32_t& turn_limit,
                       std::string_view settings_owner) {
    const auto field = [&](const char* name, std::int64_t low, std::int64_t high) {
        const JsonValue* f = v.find(name);
        return f != nullptr ? f->whole(low, high) : std::nullopt;
    };
    const auto seed = field("seed", 0, UINT32_MAX);
    const auto score = field("score", INT64_MIN, INT64_MAX);
    const auto tile = field("highest_tile", 0, INT32_MAX);
    const auto turns = field("turns", 0, INT32_MAX);
    const auto tried = field("moves_tried", 0, INT64_MAX);
    const JsonValue* seconds = v.find("seconds");
    const JsonValue* limit = v.find("turn_limit");
    if (!seed || !score || !tile || !turns || !tried || seconds == nullptr ||
        seconds->kind != JsonValue::Kind::number || limit == nullptr) {
        return "not the record of a game";
    }
    const auto limit_value =
        limit->is_null() ? std::optional<std::int64_t>{whole_games} : limit->whole(0, INT32_MAX);
    if (!limit_value) return "not the record of a game";
    if (const std::string s = differing_setting(v); !s.empty()) {
        return "made with other settings (\"" + s + "\" differs from " +
               std::string(settings_owner) + ")";
    }
    g.seed = static_cast<std::uint64_t>(*seed);
    g.score = *score;
    g.highest_tile = static_cast<std::int32_t>(*tile);
    g.turns = static_cast<std::int32_t>(*turns);
    g.moves_tried = static_cast<std::uint64_t>(*tried);
    // from_chars, unlike stod, reads a '.' whatever the locale.
    std::from_chars(seconds->text.data(), seconds->text.data() + seconds->text.size(), g.seconds);
    turn_limit = static_cast<std::int32_t>(*limit_value);
    return "";
}

}  // namespace

std::string game_record_json(const GameResult& r, std::int32_t turn_limit) {
    return "{\"seed\":" + plain_uint(r.seed) + ",\"score\":" + plain_int(r.score) +
           ",\"highest_tile\":" + plain_int(r.highest_tile) + ",\"turns\":" + plain_int(r.turns) +
           ",\"moves_tried\":" + plain_uint(r.moves_tried) +
           ",\"seconds\":" + plain_fixed(r.seconds, 3) +
           ",\"turn_limit\":" + (turn_limit < 0 ? "null" : plain_int(turn_limit)) + ',' +
           settings_members() + '}';
}

GameRecords read_game_records(std::string_view text, std::string_view settings_owner) {
    GameRecords out;
    std::size_t start = 0;
    for (std::size_t number = 1; start < text.size(); ++number) {
        const std::size_t nl = text.find('\n', start);
        const bool complete = nl != std::string_view::npos;
        std::string_view line = text.substr(start, (complete ? nl : text.size()) - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const JsonParse p = parse_json(line);
        GameResult g;
        std::int32_t limit = 0;
        std::string error =
            p.value ? parse_game(*p.value, g, limit, settings_owner) : "not JSON: " + p.error;
        if (!error.empty() && !complete) {
            out.warning = line_error(number,
                                     "cut short, left out (the run that wrote it ended "
                                     "while writing)");
            break;
        }
        if (error.empty() && !out.games.empty() && limit != out.turn_limit) {
            error = "a game of " + limit_text(limit) + " among " + limit_text(out.turn_limit);
        }
        if (!error.empty()) {
            out.error = line_error(number, error);
            return out;
        }
        out.turn_limit = limit;
        out.games.push_back(g);
        start = complete ? nl + 1 : text.size();
        out.kept_bytes = start;
    }
    return out;
}

std::optional<SearchSettings> first_record_settings(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const JsonParse p = parse_json(line);
    SearchSettings settings;
    if (!p.value || p.value->kind != JsonValue::Kind::object || p.value->find("seed") == nullptr ||
        !read_settings(*p.value, settings).empty()) {
        return std::nullopt;
    }
    return settings;
}

MergedGames merge_game_records(const std::vector<NamedRecords>& files) {
    MergedGames out;
    struct Found {
        GameResult game;
        const std::string* file;
    };
    std::map<std::uint64_t, Found> by_seed;
    const std::string* limit_file = nullptr;
    for (const NamedRecords& f : files) {
        if (f.records.games.empty()) continue;
        if (limit_file == nullptr) {
            out.turn_limit = f.records.turn_limit;
            limit_file = &f.name;
        } else if (f.records.turn_limit != out.turn_limit) {
            out.error = f.name + " holds games of " + limit_text(f.records.turn_limit) + ", " +
                        *limit_file + " of " + limit_text(out.turn_limit);
            return out;
        }
        for (const GameResult& g : f.records.games) {
            const auto [it, added] = by_seed.try_emplace(g.seed, Found{g, &f.name});
            if (!added && !same_game(it->second.game, g)) {
                out.error = "seed " + plain_uint(g.seed) + ": different results in " +
                            *it->second.file + " and " + f.name;
                return out;
            }
        }
    }
    for (const auto& [seed, found] : by_seed) out.games.push_back(found.game);
    return out;
}
