// The web page's engine: the C functions that the page's JavaScript calls through cwrap (strings
// in UTF-8). Each returns one JSON object text, valid until the next call into the engine, and
// lets no exception through; the game that they play is the engine's one game.
#pragma once

extern "C" {
// {"version":"1.0.0"}
const char* tm_version();
// The line of `tilemind analyse --json BOARD` for the Board text, or {"error":"..."} with
// analyse's message for a text that is no Board.
const char* tm_analyse(const char* board_text);
// The state of the opening of the seed's game (game/session_json.h).
const char* tm_new_game(unsigned seed);
// The state after the move (0 up, 1 down, 2 left, 3 right) by the engine (1) or a person (0),
// its turn keeping the ratings of `analysis` (tm_analyse's text of the Board now, or ""); a move
// that changes nothing leaves the game, "moved":false. {"error":"..."} for an analysis of
// another Board, and nothing is played.
const char* tm_move(int code, int by_engine, const char* analysis);
// The state after the last move is taken back, the random source with it; the opening stays.
const char* tm_undo();
const char* tm_state();
// {"record":"<the whole record, LF line ends>"}, as `tilemind play --record` writes it.
const char* tm_record();
// Reads a record (a --json trace, a play --record file) and makes its game the one played:
// {"ok":true,"seed":S,"warning":"...","turns":[...],"state":{...}}, or {"ok":false,"error":"..."}
// with the reader's message, the game left as it was.
const char* tm_load_record(const char* text);
}
