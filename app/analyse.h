// The analyse command: each Board rated as the game's chooser rates it, written as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "board/board.h"

// Text: the grid, both scores, the four report lines and "Best move: <name>" or "No move
// changes the Board". JSON: one line of json_analysis.
void analyse_board(Board board, bool json);

// The longest line of standard input that analyse reads, without its line break.
inline constexpr std::size_t max_input_line = 4096;

// Analyses the Boards in order (text ones with an empty line between them); an empty one reads
// one Board per line of standard input until its end, blank lines and a byte-order mark at its
// start skipped. Returns "" or, for a bad line of standard input, the error, after the output of
// the Boards before it.
std::string analyse_boards(const std::vector<std::optional<Board>>& boards, bool json);

// The command: the Boards of the command line. Returns "" or the error of a bad input line.
std::string analyse_command(const CommandLine& c);
