// The tally command: the table of the games that record files hold, as one run of them would
// print it.
#pragma once

#include <string>

#include "app/command_line.h"

// Returns "" or the error of a file that cannot be read or merged (bad usage).
std::string tally_command(const CommandLine& c);
