// A Board and a move as the user writes and reads them: 16 tile values row by row or a
// hexadecimal Board value, and the names of the four moves.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

struct BoardText {
    bool ok;
    Board board;
    std::string error;  // what is wrong with the text, when not ok
};

// Either 16 tile values (0 or a power of two from 2 to 32768) row by row, with "," or blanks
// between cells and an optional "/" between rows ("2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0"), or "0x"
// and 1 to 16 hexadecimal digits ("0x10002"). Blanks around the whole are ignored.
BoardText parse_board(std::string_view text);

// The text in single quotes, as every error message quotes what the user gave: cut after 40
// characters (then "..."), so that the message stays short, and safe to write to a terminal:
// each control byte (below 0x20, 0x7f), each byte of a C1 control and each byte that is not
// part of well-formed UTF-8 written as \xNN with lower-case digits, a backslash as \\.
std::string excerpt(std::string_view text);

// Why a Board text does not read, as analyse says it wherever a Board is given:
// "Board '0x1g': 'g' is not a hexadecimal digit".
std::string board_text_error(std::string_view text, const BoardText& read);

// "0x10002": the Board value in lower-case hexadecimal without leading zeros.
std::string board_hex(Board board);

// "up", "down", "left", "right" for the codes 0..3.
std::string_view move_name(MoveCode code);
