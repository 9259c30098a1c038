// The JSON lines of `analyse --json` and of the game's JSON trace: one object per line, keys in a
// fixed order, numbers always with a "." whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/board.h"
#include "search/searcher.h"

// A float as a JSON number, exactly rounded to 9 significant digits (enough to tell any two
// floats apart); null for a value that JSON cannot hold.
std::string json_number(double value);

// The text as a JSON string, in quotes: '"', '\\' and the control characters escaped.
std::string json_string(std::string_view text);

// {"board":"0x10002","heur":543000,"actual":4,"ratings":[{"move":"up","rating":0,
// "moves_tried":0,"cache_hits":0,"ms":0},...],"best":"right"}; "best" is null for no move.
std::string json_analysis(Board board, const TurnRatings& ratings, std::int32_t best);

// What the game's turn line shows.
struct TurnFacts {
    std::int32_t turn;
    double score;
    std::int32_t spawn_penalty;
};

// {"turn":1,"score":4,"penalty":0, and then the fields of json_analysis}
std::string json_turn(const TurnFacts& facts, Board board, const TurnRatings& ratings,
                      std::int32_t best);

// A turn of a record: {"turn":1,"score":4,"penalty":0,"board":"0x10002", the fields of
// json_analysis after the board when the ratings are given (with `best`), then "move" (the move
// played, null for none) and "by" ("engine" or "person")}. In the engine's own game the best
// move is the one it plays.
std::string json_played(const TurnFacts& facts, Board board, const TurnRatings* ratings,
                        std::int32_t best, std::int32_t move, std::string_view by);

// {"turn":1,"illegal_move":4}: the chooser's code changed nothing.
std::string json_illegal(std::int32_t turn, std::int32_t code);

// What the game's last line shows. (Not the GameResult of the table of many games.)
struct EndFacts {
    bool stopped;  // at the turn limit, rather than over
    std::int32_t moves;
    double score;
    int highest_rank;
};

// {"result":"game over"|"stopped","turns":N,"score":S,"highest_rank":R,"board":"0x..."}
std::string json_result(const EndFacts& result, Board board);
