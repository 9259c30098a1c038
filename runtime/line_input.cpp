#include "runtime/line_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/failure.h"

bool LineInput::fill() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Shared with a non-blocking user: wait until there is something to read.
            pollfd p{fd_, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
            continue;
        }
        raise_io_error(errno);
    }
}

LineStatus LineInput::next(std::string& line) {
    std::size_t scanned = 0;
    for (;;) {
        const std::size_t lf = buffer_.find('\n', scanned);
        if (lf != std::string::npos || at_end_) {
            if (lf == std::string::npos && buffer_.empty()) return LineStatus::end;
            const std::size_t end = lf == std::string::npos ? buffer_.size() : lf;
            line.assign(buffer_, 0, end);
            buffer_.erase(0, lf == std::string::npos ? end : end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > max_) return LineStatus::too_long;
            return LineStatus::line;
        }
        // The CR of a CR LF may still come: one byte more than the bound can be a good line.
        if (buffer_.size() > max_ + 1) return LineStatus::too_long;
        scanned = buffer_.size();
        if (!fill()) at_end_ = true;
    }
}
