// The games command: many games of consecutive seeds and their table, and their records kept in
// a file when asked, so that a run cut short carries on where it stopped.
#pragma once

#include <string>

#include "app/command_line.h"

// Returns "" or, for a record file that cannot be carried on with, the error (bad usage),
// before any game is played.
std::string games_command(const CommandLine& c);
