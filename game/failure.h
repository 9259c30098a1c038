// The unhandled-error report: buffered output written out, two lines on stderr, exit code 1.
#pragma once

#include <string>
#include <string_view>

enum class ErrorKind { io_error, out_of_memory, invalid_operation, division_by_zero, overflow };

// Writes out buffered output, then "Exception <kind> in module <program> at <address>." and the
// message (with a final "." added when it lacks one) on standard error, and exits with code 1.
[[noreturn]] void raise_unhandled(ErrorKind kind, std::string_view message, const void* address);

// The I/O error report for a system error number (errno), or 105 for an unusable stdout.
[[noreturn]] void raise_io_error(int code);

// The message of an I/O error: a fixed text for the codes that have one, "I/O error N" else.
std::string io_error_message(int code);
