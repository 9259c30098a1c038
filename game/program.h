// The program's whole run: start-up, one game or the analysis of Boards, the end.
#pragma once

#include "game/game.h"

// The process set-up that every failure depends on: a closed pipe or a file-size limit is a
// failed write rather than a silent death, an allocation failure and a floating-point trap end
// in the unhandled-error report, the floating-point unit runs with its precision, rounding and
// traps, and all threads share one allocator arena. Called once, first thing.
void init_process();

// Sets up the process, builds the tables, plays one game, waits for one line of standard input,
// writes out and closes standard output and returns the exit code 0. Failures end the process
// with the error report and exit code 1.
int run_program(MoveChooser chooser);

// tilemind as its command line asks: without arguments run_program(choose_move). Bad usage
// gets one line on standard error and exit code 2; failures end as in run_program.
int run_command_line(int argc, const char* const argv[]);
