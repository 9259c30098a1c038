/*
 * Sends the text and a line feed to descriptor 2, resuming after short or interrupted writes and
 * giving up silently otherwise.
 */
#include "runtime/error_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

void write_error_line(std::string_view text) {
    const std::string line = std::string(text) + "\n";
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(2, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}
