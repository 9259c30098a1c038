// One line on standard error, outside the unhandled-error report: a warning, or the one line of
// bad usage. Written whatever happens to it: a lost line is no reason to fail.
#pragma once

#include <string_view>

void write_error_line(std::string_view text);
