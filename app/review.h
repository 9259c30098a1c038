// The review command: a record of a game read and replayed, every turn's Board rated as analyse
// rates it, and the move played set against the engine's best, as text or JSON, with its
// picture when asked.
#pragma once

#include <string>

#include "app/command_line.h"

// Reviews the record of the command line ("-": standard input) and writes the review, then its
// chart. Returns "" or, for a record that cannot be read or does not replay, the one-line error
// (nothing is written then).
std::string review_command(const CommandLine& c);
