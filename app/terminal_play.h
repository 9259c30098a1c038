// The terminal game: a person plays full screen, with the engine's hints, and the game is kept
// in a record as it is played.
#pragma once

#include "app/command_line.h"

// Runs the game until the person quits or a signal ends it; returns the exit code: 0, 1 for a
// failure, 2 for bad usage (a bad record, not a terminal), 128 + the signal for SIGINT, SIGTERM
// and SIGHUP. Writes its errors on standard error itself.
int terminal_play_command(const CommandLine& c);
