// The program's whole run: start-up, one game with the given chooser, the final read.
#pragma once

#include "game/game.h"

// Sets up the floating-point unit, builds the tables, plays one game, waits for one line of
// standard input and returns the exit code 0. Failures end the process with the error report.
int run_program(MoveChooser chooser);
