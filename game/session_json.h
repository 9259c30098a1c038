// The JSON texts of a game played move by move (game/play_session.h): its state, its turns as a
// replay shows them, and the analysis that a move hands in, read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/play_session.h"

// {"seed":0,"turn":1,"board":"0x10002","cells":[2,0,0,0,1,0,...],"score":"4","over":false,
// "moved":false,"last_move":-1,"new_tile":-1,"can_undo":false}: the cells' ranks in cell-index
// order (row 0 left to right, then row 1...), the score as the turn line shows it, `moved` as
// the caller says (whether the call that led here played a move).
std::string session_state_json(const PlaySession& session, bool moved);

// {"turn":1,"board":"0x10002","cells":[...],"score":"4","move":3,"by":"engine","analysis":A}:
// the position a turn was played from and its move; A is null, or the fields of
// `analyse --json` for its Board with the ratings the turn keeps.
std::string session_turn_json(const SessionTurn& turn);

// {"ok":true,"seed":S,"warning":"...","turns":[...],"state":{...}} for a game just read from a
// record, with the reader's warning ("" for none).
std::string session_loaded_json(const PlaySession& session, std::string_view warning);

// The ratings of a text of `analyse --json` for the Board; or nothing and why, when the text
// does not read as one or is the analysis of another Board.
struct AnalysisRead {
    std::optional<TurnRatings> ratings;
    std::string error;
};
AnalysisRead read_analysis(std::string_view text, Board board);

// {"error":"..."} and {"ok":false,"error":"..."}.
std::string json_error(std::string_view error);
std::string json_not_ok(std::string_view error);
