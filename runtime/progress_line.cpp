#include "runtime/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "runtime/console.h"
#include "runtime/plain_number.h"
#include "runtime/portable.h"

namespace {

// Written straight to the terminal after the console's buffer, which a terminal empties at
// every line. A lost progress line is no failure of the run: the output lines tell.
void put(const std::string& text) {
    flush_output();
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The columns that a line may fill without wrapping, the last one left free; no cut when the
// terminal does not tell its width.
std::size_t columns() {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::string::npos;
    return size.ws_col - 1u;
}

}  // namespace

ProgressLine::ProgressLine(bool wanted) : on_(wanted && is_terminal(1)) {}

void ProgressLine::show(const std::string& text) {
    if (!on_) return;
    // A line as wide as the window would wrap, and each redraw would leave a line behind.
    const std::size_t room = columns();
    std::string line(1, '\r');
    line.append(text, 0, room);
    const std::size_t shown = line.size() - 1;
    if (shown < shown_) line.append(std::min(shown_, room) - shown, ' ');
    put(line);
    shown_ = shown;
}

void ProgressLine::clear() {
    if (!on_ || shown_ == 0) return;
    std::string blank(shown_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    put(blank);
    shown_ = 0;
}

std::string duration_text(double seconds) {
    const auto s = static_cast<std::int64_t>(seconds + 0.5);
    const auto two = [](std::int64_t v) {
        std::string digits = plain_int(v);
        if (v < 10) digits.insert(digits.begin(), '0');
        return digits;
    };
    if (s >= 3600) return plain_int(s / 3600) + " h " + two(s / 60 % 60) + " min";
    if (s >= 60) return plain_int(s / 60) + " min " + two(s % 60) + " s";
    return plain_int(s) + " s";
}
