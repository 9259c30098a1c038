// Captures what write_line sends to standard output, through an in-memory file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "runtime/console.h"

class OutputCapture {
  public:
    OutputCapture() : fd_(::memfd_create("tilemind-output", 0)) { set_output_fd(fd_); }
    ~OutputCapture() {
        set_output_fd(1);
        ::close(fd_);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Everything written so far, after writing out the buffer.
    std::string text() {
        flush_output();
        return written();
    }

    // Only what has reached the file, leaving the buffer alone.
    std::string written() const {
        std::string s;
        char buf[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
            if (n <= 0) break;
            s.append(buf, static_cast<std::size_t>(n));
            at += n;
        }
        return s;
    }

  private:
    int fd_;
};
