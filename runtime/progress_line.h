// A progress line on a terminal: one line below the output, drawn over in place and cut to the
// window's width, and nothing at all when standard output is a file or a pipe.
#pragma once

#include <cstddef>
#include <string>

class ProgressLine {
  public:
    // `wanted` false draws nothing either: among JSON lines, which a program reads.
    explicit ProgressLine(bool wanted = true);

    // Draws the text over the line shown before.
    void show(const std::string& text);
    // Blanks the line, before an output line is written or at the end.
    void clear();

  private:
    bool on_;
    std::size_t shown_ = 0;
};

// "1 h 02 min", "3 min 05 s", "12 s".
std::string duration_text(double seconds);
