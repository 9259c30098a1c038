// The games command: many games of consecutive seeds and their table.
#pragma once

#include "app/command_line.h"

void games_command(const CommandLine& c);
