// The unhandled-error report: buffered output written out, two lines on stderr, exit code 1.
#pragma once

#include <cstddef>
#include <string_view>

enum class ErrorKind {
    io_error,
    out_of_memory,
    invalid_operation,
    division_by_zero,
    overflow,
    integer_division_by_zero,
    floating_point_error,
};

// The name that the first report line gives the kind.
std::string_view error_kind_name(ErrorKind kind);

// Writes out buffered output, then "Exception <kind> in module <program file> at <address>."
// and the message (with a final "." added when it lacks one) on standard error, and exits with
// code 1. Needs no heap and may be called from a signal handler or from any thread: the first
// failure is reported, a later one in another thread waits for the exit.
[[noreturn]] void raise_unhandled(ErrorKind kind, std::string_view message, const void* address);

// A function that the report runs before it writes anything, from whatever thread or signal
// handler fails: one that gives the terminal back (the terminal game). It must be
// async-signal-safe. nullptr for none.
void set_report_prelude(void (*prelude)());

// The code of an I/O error when standard output cannot be used at all (not open, or read-only).
inline constexpr int io_output_unusable = 105;

// The I/O error report for a system error number (errno), or io_output_unusable.
[[noreturn]] void raise_io_error(int code);

// The I/O error report for a failed write of the file at `path`: the message of the code, then
// " writing " and the path.
[[noreturn]] void raise_io_error(int code, std::string_view path);

// A step the report takes first, before its exit, such as removing a file left unfinished; it
// must be safe in a signal handler. One at a time; nullptr for none.
void set_failure_cleanup(void (*cleanup)());

// A message held in place, so that building one needs no heap.
struct ErrorMessage {
    char text[40];
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};

// The message of an I/O error: the fixed text for a system error of that meaning, else
// "I/O error N" with the number.
ErrorMessage io_error_message(int code);

// An allocation that fails anywhere, in any thread, ends in the "Out of memory" report.
void install_out_of_memory_report();
