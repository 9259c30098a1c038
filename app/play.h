// The game command: one game of a seed, as text or JSON, with its picture when asked.
#pragma once

#include "app/command_line.h"

// Plays the game, writes its trace (and its chart), then waits for Enter unless told not to.
void play_command(const CommandLine& c);
