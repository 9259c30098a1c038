// The console text facility: number formatting, line output through a small buffer, line input.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of format_text: an integer for "%d", a floating value for "%f". The program
// prints floats and floats minus integers, which a double holds exactly.
struct FormatArg {
    FormatArg(std::int32_t v) : is_float(false), i(v) {}
    FormatArg(double v) : is_float(true), f(v) {}
    FormatArg(float v) : FormatArg(static_cast<double>(v)) {}

    bool is_float;
    std::int32_t i = 0;
    double f = 0;
};

// Copies the format, replacing each "%d", "%Nd", "%f" or "%.Nf" by the next argument.
std::string format_text(std::string_view format, std::initializer_list<FormatArg> args);

// Fixed notation: the value reduced to 18 significant digits, then rounded to `decimals`
// places with halves away from zero.
std::string format_fixed(double value, int decimals);

// The decimal separator of the user's locale, read once; "." when the locale gives none.
const std::string& decimal_separator();

// Writes the text and CR LF to standard output through a 128-byte buffer: written out at the
// end of every line on a terminal, when full otherwise. A failed write is an unhandled error.
void write_line(std::string_view text);

// Writes out whatever the buffer holds; a failed write is an unhandled error.
void flush_output();

// Writes out the buffer without raising: for the error report, which must not recurse. From a
// thread other than the writer's it waits until a write in progress is done, and every later
// write then waits for the end of the process.
void flush_output_quietly();

// Lets go of the buffer if this thread is writing it, for a thread that fails while another
// one reports: that report can then write the buffer out. The caller writes nothing more.
void release_output();

// Writes out the buffer and closes standard output, so that a write that the system reports
// only at close is not lost; a failure is an unhandled error. The last output of the program.
void close_output();

// Sends later output to another descriptor (after writing out the buffer): for tests and tools.
void set_output_fd(int fd);

// Reads one line of standard input and discards it. End of input, a Ctrl+Z byte or a closed
// pipe end it normally; a failed read is an unhandled error.
void read_line();
void read_line_from(int fd);
