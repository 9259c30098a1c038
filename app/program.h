// The program's whole run: start-up, the command that the command line asks for, the end.
#pragma once

#include "game/game.h"

// Sets up the process, builds the tables, plays one game, waits for one line of standard input,
// writes out and closes standard output and returns the exit code 0. Failures end the process
// with the error report and exit code 1.
int run_program(MoveChooser chooser);

// tilemind as its command line asks: without arguments the standard game. Bad usage gets one
// line on standard error and exit code 2; failures end as in run_program.
int run_command_line(int argc, const char* const argv[]);
