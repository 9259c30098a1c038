#include "runtime/failure.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/console.h"

namespace {

// A text assembled in a fixed buffer: the report must work with the heap exhausted.
class ReportText {
  public:
    void add(std::string_view s) {
        const std::size_t n = s.size() < room() ? s.size() : room();
        std::memcpy(buf_ + used_, s.data(), n);
        used_ += n;
    }
    void add_hex(std::uintptr_t v) {
        char digits[2 * sizeof v];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 0xF];
            v >>= 4;
        } while (v != 0);
        add("0x");
        while (n > 0) add(std::string_view(&digits[--n], 1));
    }
    std::string_view view() const { return {buf_, used_}; }
    std::size_t room() const { return sizeof buf_ - used_; }

  private:
    char buf_[1024];
    std::size_t used_ = 0;
};

// The name of the program's file, as the system knows it (links resolved).
std::string_view module_name(char (&buf)[4096]) {
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buf) {
        return program_invocation_short_name;
    }
    std::string_view path(buf, static_cast<std::size_t>(n));
    if (path.ends_with(" (deleted)")) path.remove_suffix(10);
    return path.substr(path.rfind('/') + 1);
}

void write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to tell
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::atomic<bool> reporting{false};
std::atomic<void (*)()> report_prelude{nullptr};
thread_local bool reporting_here = false;
std::atomic<void (*)()> failure_cleanup{nullptr};

[[noreturn]] void report_out_of_memory() {
    raise_unhandled(ErrorKind::out_of_memory, "Out of memory", __builtin_return_address(0));
}

}  // namespace

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::io_error:
            return "IOError";
        case ErrorKind::out_of_memory:
            return "OutOfMemory";
        case ErrorKind::invalid_operation:
            return "InvalidFloatOperation";
        case ErrorKind::division_by_zero:
            return "FloatDivisionByZero";
        case ErrorKind::overflow:
            return "FloatOverflow";
        case ErrorKind::integer_division_by_zero:
            return "IntegerDivisionByZero";
        case ErrorKind::floating_point_error:
            return "FloatingPointError";
    }
    return "UnknownError";
}

void raise_unhandled(ErrorKind kind, std::string_view message, const void* address) {
    if (reporting.exchange(true)) {
        // A failure while reporting in this thread: the report is already under way or lost.
        if (reporting_here) ::_exit(1);
        // Another thread reports and ends the process; it may be waiting for this thread's
        // write to end.
        release_output();
        for (;;) ::pause();
    }
    reporting_here = true;
    // First, so that a report that cannot be written leaves no unfinished file either.
    if (void (*cleanup)() = failure_cleanup.load()) cleanup();
    if (void (*prelude)() = report_prelude.load()) prelude();

    // Output already written by the program must not be lost; a failure here is dropped.
    flush_output_quietly();

    // What follows the module name comes first, so that a name too long for the text is cut
    // rather than the message line.
    ReportText tail;
    tail.add(" at ");
    tail.add_hex(reinterpret_cast<std::uintptr_t>(address));
    tail.add(".\n");
    tail.add(message);
    if (!message.ends_with('.')) tail.add(".");
    tail.add("\n");

    char module_buf[4096];
    ReportText text;
    text.add("Exception ");
    text.add(error_kind_name(kind));
    text.add(" in module ");
    const std::string_view module = module_name(module_buf);
    const std::size_t room =
        text.room() > tail.view().size() ? text.room() - tail.view().size() : 0;
    text.add(module.substr(0, room));
    text.add(tail.view());
    write_all(2, text.view());
    ::_exit(1);
}

void set_report_prelude(void (*prelude)()) {
    report_prelude.store(prelude);
}

ErrorMessage io_error_message(int code) {
    // Only system errors of the same meaning get a fixed text; errno 5 (EIO), for one, is not an
    // access failure, and 101, 100 and 106 are network errors on Linux.
    std::string_view fixed;
    switch (code) {
        case ENOENT:
            fixed = "The specified file was not found";
            break;
        case EMFILE:
        case ENFILE:
            fixed = "Too many open files";
            break;
        case EACCES:
            fixed = "File access denied";
            break;
        case ENOSPC:
            fixed = "Disk full";
            break;
        default:
            break;
    }
    ErrorMessage m{};
    if (!fixed.empty()) {
        std::memcpy(m.text, fixed.data(), fixed.size());
        m.size = fixed.size();
        return m;
    }
    // "I/O error N", the number written without the heap.
    constexpr std::string_view prefix = "I/O error ";
    std::memcpy(m.text, prefix.data(), prefix.size());
    m.size = prefix.size();
    long long v = code;
    if (v < 0) {
        m.text[m.size++] = '-';
        v = -v;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) m.text[m.size++] = digits[--n];
    return m;
}

void raise_io_error(int code) {
    const ErrorMessage m = io_error_message(code);
    raise_unhandled(ErrorKind::io_error, m.view(), __builtin_return_address(0));
}

void raise_io_error(int code, std::string_view path) {
    const ErrorMessage m = io_error_message(code);
    ReportText text;
    text.add(m.view());
    text.add(" writing ");
    text.add(path);
    raise_unhandled(ErrorKind::io_error, text.view(), __builtin_return_address(0));
}

void set_failure_cleanup(void (*cleanup)()) {
    failure_cleanup.store(cleanup);
}

void install_out_of_memory_report() {
    std::set_new_handler(report_out_of_memory);
}
