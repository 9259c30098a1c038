// Lines of standard input one at a time, each bounded in length, for input that the program
// reads as data (rather than the final wait for Enter).
#pragma once

#include <cstddef>
#include <string>

enum class LineStatus { line, end, too_long };

class LineInput {
  public:
    // Lines longer than `max_length` bytes (the line break not counted) are refused.
    LineInput(int fd, std::size_t max_length) : fd_(fd), max_(max_length) {}

    // The next line without its LF or CR LF; a last line without a line break counts. A failed
    // read is an unhandled error. After too_long nothing more is read.
    LineStatus next(std::string& line);

  private:
    bool fill();

    int fd_;
    std::size_t max_;
    std::string buffer_;
    bool at_end_ = false;
};
