#include "runtime/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/failure.h"
#include "runtime/portable.h"

namespace {

// Standard output, opened at the first write.
struct Output {
    int fd = 1;
    bool opened = false;
    bool line_flush = false;  // a terminal sees every line at once
    std::size_t used = 0;
    char buffer[128];
};
Output out;

// The buffer is used by one thread at a time: free, in use, or taken for good by the error
// report of another thread, which waits for a write in progress to end. Lock-free atomics and
// no heap, so that the report may take it from a signal handler.
enum BufferState { buffer_free, buffer_in_use, buffer_taken };
std::atomic<int> buffer_state{buffer_free};
thread_local bool using_buffer = false;

void pause_briefly() {
    const timespec t{0, 50000};
    ::nanosleep(&t, nullptr);
}

// Holds the buffer for one call of the output functions; calls inside one another hold it once.
class BufferUse {
  public:
    BufferUse() : outer_(!using_buffer) {
        if (!outer_) return;
        for (int expected = buffer_free;
             !buffer_state.compare_exchange_weak(expected, buffer_in_use); expected = buffer_free) {
            // Another thread reports an error and ends the process: write nothing more.
            if (expected == buffer_taken) {
                for (;;) ::pause();
            }
            pause_briefly();
        }
        using_buffer = true;
    }
    ~BufferUse() {
        if (!outer_) return;
        using_buffer = false;
        buffer_state.store(buffer_free);
    }
    BufferUse(const BufferUse&) = delete;
    BufferUse& operator=(const BufferUse&) = delete;

  private:
    bool outer_;
};

// A descriptor shared with a non-blocking user is not a failure: wait until it is ready.
void wait_ready(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// Returns 0 when everything was written, the system error number otherwise.
int drain() {
    std::size_t done = 0;
    while (done < out.used) {
        const ssize_t n = ::write(out.fd, out.buffer + done, out.used - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_ready(out.fd, POLLOUT);
                continue;
            }
            const int code = errno;
            // What was not written is dropped, so the error report cannot repeat the failure.
            out.used = 0;
            return code;
        }
        done += static_cast<std::size_t>(n);
    }
    out.used = 0;
    return 0;
}

void open_output() {
    out.opened = true;
    // Not open, or open only for reading: standard output cannot be used at all.
    const int flags = ::fcntl(out.fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) raise_io_error(io_output_unusable);
    out.line_flush = is_terminal(out.fd);
}

void check(int code) {
    if (code != 0) raise_io_error(code);
}

void put(std::string_view bytes) {
    for (const char c : bytes) {
        if (out.used == sizeof out.buffer) check(drain());
        out.buffer[out.used++] = c;
    }
}

std::string read_separator() {
    std::string sep = ".";
    if (locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
        if (radix != nullptr && radix[0] != '\0') {
            // The first character, which may take several bytes in UTF-8.
            std::size_t len = 1;
            while ((radix[len] & 0xC0) == 0x80) ++len;
            sep.assign(radix, len);
        }
        ::freelocale(loc);
    }
    return sep;
}

// Reads what is there, up to `size` bytes, waiting on a non-blocking descriptor; 0 at end of
// input. A failed read is an unhandled error.
std::size_t read_some(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_ready(fd, POLLIN);
            continue;
        }
        raise_io_error(errno);
    }
}

// The bytes up to and including the first line feed or Ctrl+Z, or 0 when there is none.
std::size_t line_length(const char* buf, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (buf[i] == '\n' || buf[i] == 26) return i + 1;
    }
    return 0;
}

// A pipe's bytes are looked at before they are taken (tee copies them into a private pipe), so
// that the line is read in blocks and what follows it stays in the pipe. False when the
// descriptor is no pipe: nothing has been read then. (WebAssembly has no tee, and no pipes
// of the system: there every descriptor is read the plain way.)
bool read_line_from_pipe(int fd, char* buf, std::size_t size) {
#if defined(__EMSCRIPTEN__)
    (void)fd, (void)buf, (void)size;
    return false;
#else
    int peek[2];
    if (::pipe2(peek, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    bool pipe = true;
    for (;;) {
        const ssize_t queued = ::tee(fd, peek[1], size, SPLICE_F_NONBLOCK);
        if (queued < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                wait_ready(fd, POLLIN);
                continue;
            }
            // Not a pipe, or not readable: the plain reads find out which.
            pipe = false;
            break;
        }
        if (queued == 0) break;  // end of input
        const std::size_t seen = read_some(peek[0], buf, static_cast<std::size_t>(queued));
        const std::size_t line = line_length(buf, seen);
        for (std::size_t left = line != 0 ? line : seen; left > 0;) {
            const std::size_t n = read_some(fd, buf, left);
            if (n == 0) break;
            left -= n;
        }
        if (line != 0) break;
    }
    ::close(peek[0]);
    ::close(peek[1]);
    return pipe;
#endif
}

void append_int(std::string& s, std::int32_t v, int width) {
    const std::string digits = std::to_string(v);
    if (static_cast<int>(digits.size()) < width) s.append(width - digits.size(), ' ');
    s += digits;
}

}  // namespace

const std::string& decimal_separator() {
    static const std::string sep = read_separator();
    return sep;
}

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "Nan";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";

    // 18 significant digits, as d.ddddddddddddddddde+XX.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", value);
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    char digits[19];
    int n = 0;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    }
    const int exponent = std::atoi(p + 1);

    // The value is 0.d1d2...d18 times 10^(exponent + 1); keep the digits left of the place
    // 10^-decimals, and round the rest away from zero when it is a half or more.
    int int_digits = exponent + 1;
    const int keep = int_digits + decimals;
    std::string kept;  // the kept digits, most significant first
    if (keep >= 0) {
        kept.assign(digits, static_cast<std::size_t>(keep < n ? keep : n));
        if (keep > n) kept.append(static_cast<std::size_t>(keep - n), '0');
        if (keep < n && digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[i] == '9') kept[i--] = '0';
            if (i >= 0) {
                ++kept[i];
            } else {
                kept.insert(kept.begin(), '1');
                ++int_digits;
            }
        }
    }
    // Pad on the left so that there is at least one integer digit and all the decimals.
    const int total = (int_digits > 0 ? int_digits : 1) + decimals;
    if (static_cast<int>(kept.size()) < total) kept.insert(0, total - kept.size(), '0');

    std::string s;
    if (negative && kept.find_first_not_of('0') != std::string::npos) s += '-';
    s.append(kept, 0, kept.size() - decimals);
    if (decimals > 0) {
        s += decimal_separator();
        s.append(kept, kept.size() - decimals, decimals);
    }
    return s;
}

std::string format_text(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string s;
    auto arg = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            s += c;
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            s += '%';
            i = j;
            continue;
        }
        int width = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            width = width * 10 + (format[j++] - '0');
        }
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                precision = precision * 10 + (format[j++] - '0');
            }
        }
        if (j >= format.size() || (format[j] != 'd' && format[j] != 'f')) {
            s += c;  // not a directive: copied as it stands
            continue;
        }
        i = j;
        if (arg == args.end()) continue;
        const FormatArg& a = *arg++;
        if (format[j] == 'd') {
            append_int(s, a.is_float ? static_cast<std::int32_t>(a.f) : a.i, width);
        } else {
            const std::string text =
                format_fixed(a.is_float ? a.f : a.i, precision < 0 ? 2 : precision);
            if (static_cast<int>(text.size()) < width) s.append(width - text.size(), ' ');
            s += text;
        }
    }
    return s;
}

void write_line(std::string_view text) {
    const BufferUse use;
    if (!out.opened) open_output();
    put(text);
    put("\r\n");
    if (out.line_flush) check(drain());
}

void flush_output() {
    const BufferUse use;
    if (out.used > 0) check(drain());
}

void flush_output_quietly() {
    if (!using_buffer) {
        // Another thread may be writing: wait until its write is done, and keep it out.
        for (int expected = buffer_free;
             !buffer_state.compare_exchange_weak(expected, buffer_taken); expected = buffer_free) {
            if (expected == buffer_taken) return;
            pause_briefly();
        }
    }
    drain();
}

void release_output() {
    if (!using_buffer) return;
    using_buffer = false;
    buffer_state.store(buffer_free);
}

void close_output() {
    const BufferUse use;
    flush_output();
    // Some file systems report a lost write only here. After close, EINTR means closed.
    if (out.opened && ::close(out.fd) != 0 && errno != EINTR) raise_io_error(errno);
    out.opened = false;
}

void set_output_fd(int fd) {
    const BufferUse use;
    flush_output();
    out.fd = fd;
    out.opened = false;
}

void read_line_from(int fd) {
    char buf[16384];
    if (read_line_from_pipe(fd, buf, sizeof buf)) return;
    // A file is set back to just after the line; a terminal hands over one line per read.
    const bool seekable = ::lseek(fd, 0, SEEK_CUR) >= 0;
    for (;;) {
        const std::size_t n = read_some(fd, buf, sizeof buf);
        if (n == 0) return;
        const std::size_t line = line_length(buf, n);
        if (line != 0) {
            if (seekable && line < n)
                ::lseek(fd, static_cast<off_t>(line) - static_cast<off_t>(n), SEEK_CUR);
            return;
        }
    }
}

void read_line() {
    // The prompt must be visible before the program blocks, even on a pipe.
    flush_output();
    read_line_from(0);
}
