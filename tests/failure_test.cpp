// Failures end in the unhandled-error report: the report itself, the system errors it names,
// and every failure of the real programs that can be reached quickly, each run as a child.
#include "runtime/failure.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/view.h"
#include "runtime/console.h"
#include "runtime/fpu.h"

#if defined(__SANITIZE_ADDRESS__)
#define TILEMIND_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILEMIND_ASAN 1
#endif
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Children

struct ChildOptions {
    // Bytes in a pipe on standard input, and whether its writer stays open until the child ends
    // (so that only the bytes, not end of input, can end a read). Without them: /dev/null.
    std::optional<std::string> input;
    bool keep_input_open = false;
    // The parent stops reading standard output after this many bytes and closes its end.
    std::size_t stdout_keep = static_cast<std::size_t>(-1);
    // The parent reads nothing until the stdout pipe is full (or the child has ended).
    bool wait_for_full_stdout = false;
};

struct ChildResult {
    std::string out;
    std::string err;
    int exit_code = -1;  // -1 when the child did not exit by itself
    int signal = 0;
};

// The stdout pipe is made this small, so that a child that writes more must wait for the reader.
constexpr int pipe_size = 4096;

// Forks; in the child stdin, stdout and stderr are set up and `body` runs (it may exec, or
// change descriptors and limits first), then the child exits 0. The parent collects both
// outputs. A child that runs past two minutes is killed, so that a fault fails, not hangs.
ChildResult run_child(const std::function<void()>& body, const ChildOptions& o = {}) {
    int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) std::abort();
    ::fcntl(out_pipe[1], F_SETPIPE_SZ, pipe_size);
    if (o.input && ::pipe2(in_pipe, O_CLOEXEC) != 0) std::abort();

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = o.input ? in_pipe[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        body();
        ::_exit(0);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (o.input) {
        ::close(in_pipe[0]);
        [[maybe_unused]] const ssize_t n = ::write(in_pipe[1], o.input->data(), o.input->size());
        if (!o.keep_input_open) ::close(in_pipe[1]);
    }

    const std::time_t deadline = std::time(nullptr) + 120;
    int status = 0;
    bool reaped = false;
    if (o.wait_for_full_stdout) {
        for (;;) {
            int queued = 0;
            ::ioctl(out_pipe[0], FIONREAD, &queued);
            if (queued >= pipe_size) break;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                break;
            }
            if (std::time(nullptr) > deadline) break;
            ::usleep(1000);
        }
    }

    ChildResult r;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (std::time(nullptr) > deadline) ::kill(pid, SIGKILL);
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) sinks[i]->append(buf, static_cast<std::size_t>(n));
            if (n <= 0 || (i == 0 && r.out.size() >= o.stdout_keep)) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    if (!reaped) ::waitpid(pid, &status, 0);
    if (o.input && o.keep_input_open) ::close(in_pipe[1]);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

// Runs a built program with arguments; `prepare` runs in the child just before exec.
ChildResult run_binary(const char* path, std::vector<std::string> args = {},
                       const std::function<void()>& prepare = {}, const ChildOptions& o = {}) {
    return run_child(
        [&] {
            if (prepare) prepare();
            std::vector<char*> argv{const_cast<char*>(path)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(path, argv.data());
            ::_exit(127);
        },
        o);
}

std::string base_name(const char* path) {
    const std::string p = path;
    return p.substr(p.rfind('/') + 1);
}

// The report with the address of its first line masked, for exact comparison of the rest.
std::string masked(std::string err) {
    const std::size_t at = err.find(" at 0x");
    const std::size_t end = err.find(".\n", at);
    if (at == std::string::npos || end == std::string::npos) return err;
    const std::size_t digits = at + 6;
    if (end == digits || err.find_first_not_of("0123456789abcdef", digits) != end) return err;
    return err.replace(at + 4, end - (at + 4), "ADDRESS");
}

std::string report(const std::string& kind, const std::string& module, const std::string& text) {
    return "Exception " + kind + " in module " + module + " at ADDRESS.\n" + text + "\n";
}

void redirect(int fd, const char* path, int flags) {
    const int f = ::open(path, flags, 0600);
    if (f < 0) ::_exit(126);
    ::dup2(f, fd);
    ::close(f);
}

void limit(int resource, rlim_t bytes) {
    const rlimit l{bytes, bytes};
    if (::setrlimit(resource, &l) != 0) ::_exit(125);
}

// The start of every game: the turn line and the opening grid, nothing in them varies.
std::string opening_text() {
    const int fd = ::memfd_create("opening", 0);
    set_output_fd(fd);
    show_board(0x10002);
    set_output_fd(1);
    std::string grid(4096, '\0');
    grid.resize(
        static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(fd, grid.data(), grid.size(), 0))));
    ::close(fd);
    return "Move 1 , current score=4, 0\r\n" + grid;
}

// A file of the test's own, removed at the end.
class TempFile {
  public:
    TempFile() {
        char name[] = "/tmp/tilemind-failure-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    const char* path() const { return path_.c_str(); }
    std::string text() const {
        std::ifstream f(path_, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

  private:
    std::string path_;
};

// The quick program's whole output when nothing fails.
const std::string& quick_output() {
    static const std::string out = run_binary(TILEMIND_QUICK_BINARY).out;
    return out;
}

// ---------------------------------------------------------------------------------------------
// The messages

TEST(IoErrorMessage, FixedTextOnlyForASystemErrorOfThatMeaning) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, "The specified file was not found"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {ENOSPC, "Disk full"},
        {io_output_unusable, "I/O error 105"},
        // Numbers that have a fixed text of their own meaning elsewhere, not here.
        {EIO, "I/O error 5"},  // not "File access denied"
        {ESRCH, "I/O error 3"},
        {EINTR, "I/O error 4"},
        {ENETDOWN, "I/O error 100"},
        {ENETUNREACH, "I/O error 101"},  // not "Disk full"
        {EISCONN, "I/O error 106"},
        // Near in meaning, and still not the same.
        {EPERM, "I/O error 1"},
        {EFBIG, "I/O error 27"},
        {EDQUOT, "I/O error 122"},
        {EPIPE, "I/O error 32"},
        {EBADF, "I/O error 9"},
        {0, "I/O error 0"},
        {-7, "I/O error -7"},
        {2147483647, "I/O error 2147483647"},
        {-2147483647 - 1, "I/O error -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(io_error_message(c.code).view(), c.text) << c.code;
}

TEST(ErrorKindName, EveryKindHasItsOwnName) {
    const ErrorKind kinds[] = {ErrorKind::io_error,
                               ErrorKind::out_of_memory,
                               ErrorKind::invalid_operation,
                               ErrorKind::division_by_zero,
                               ErrorKind::overflow,
                               ErrorKind::integer_division_by_zero,
                               ErrorKind::floating_point_error};
    for (const ErrorKind a : kinds) {
        EXPECT_FALSE(error_kind_name(a).empty());
        EXPECT_EQ(error_kind_name(a).find(' '), std::string_view::npos) << error_kind_name(a);
        for (const ErrorKind b : kinds) {
            if (a != b) {
                EXPECT_NE(error_kind_name(a), error_kind_name(b));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The report, raised in a child of the test program

const std::string test_module = program_invocation_short_name;

TEST(Report, TwoLinesOnStderrAndExitCodeOne) {
    const struct {
        ErrorKind kind;
        const char* message;
        const char* second_line;
    } cases[] = {
        {ErrorKind::io_error, "Disk full", "Disk full."},
        {ErrorKind::out_of_memory, "Out of memory", "Out of memory."},
        {ErrorKind::invalid_operation, "ends with one.", "ends with one."},
        {ErrorKind::overflow, "", "."},
        {ErrorKind::division_by_zero, "a.b", "a.b."},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_child(
            [&] { raise_unhandled(c.kind, c.message, reinterpret_cast<const void*>(0x1234abcd)); });
        EXPECT_EQ(r.exit_code, 1) << c.message;
        EXPECT_EQ(r.err, "Exception " + std::string(error_kind_name(c.kind)) + " in module " +
                             test_module + " at 0x1234abcd.\n" + c.second_line + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(Report, BufferedOutputComesFirst) {
    // Both on one pipe, so the order is the order of writing.
    const ChildResult r = run_child([] {
        ::dup2(1, 2);
        set_output_fd(1);
        write_line("one");
        write_line("two");
        raise_unhandled(ErrorKind::io_error, "I/O error 5", nullptr);
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(masked(r.out), "one\r\ntwo\r\n" + report("IOError", test_module, "I/O error 5."));
}

TEST(Report, FailingStdoutDoesNotStopTheReport) {
    // The report writes the buffer to a pipe nobody reads any more: that failure is dropped.
    const ChildResult r = run_child([] {
        ::signal(SIGPIPE, SIG_IGN);
        int p[2];
        if (::pipe(p) != 0) ::_exit(126);
        ::close(p[0]);
        set_output_fd(p[1]);
        write_line("lost");
        raise_unhandled(ErrorKind::out_of_memory, "Out of memory", nullptr);
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(masked(r.err), report("OutOfMemory", test_module, "Out of memory."));
}

TEST(Report, IoErrorGivesTheMessageOfTheCode) {
    const ChildResult r = run_child([] { raise_io_error(ENOSPC); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(masked(r.err), report("IOError", test_module, "Disk full."));
}

// ---------------------------------------------------------------------------------------------
// read_line on real descriptors

// The bytes a descriptor still holds after the read.
std::string rest_of(int fd) {
    std::string s;
    char buf[256];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

TEST(FinalRead, EndsAtLineBreakCtrlZOrEndOfInput) {
    const struct {
        const char* input;
        const char* left;
    } cases[] = {
        {"", ""},               // an empty pipe whose writer closed
        {"no line break", ""},  // end of input in the middle of a line
        {"line\r\nnext\r\n", "next\r\n"},
        {"\n\n", "\n"},
        {"\x1a", ""},
        {"before\x1a"
         "after\n",
         "after\n"},
        {"\r\x1a\n", "\n"},
    };
    for (const auto& c : cases) {
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        const std::string input = c.input;
        ASSERT_EQ(::write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(p[1]);
        read_line_from(p[0]);
        EXPECT_EQ(rest_of(p[0]), c.left) << "input: " << testing::PrintToString(input);
        ::close(p[0]);
    }
}

TEST(FinalRead, CtrlZEndsItWhileThePipeStaysOpen) {
    // The writer stays open: only the byte itself can end the read.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::write(p[1], "\x1a", 1), 1);
    read_line_from(p[0]);
    ::close(p[1]);
    EXPECT_EQ(rest_of(p[0]), "");
    ::close(p[0]);
}

TEST(FinalRead, FailedReadIsTheReport) {
    const struct {
        const char* what;
        std::function<int()> open_fd;
        const char* message;
    } cases[] = {
        {"not open", [] { return 1000; }, "I/O error 9."},
        {"open for writing only", [] { return ::open("/dev/null", O_WRONLY); }, "I/O error 9."},
        {"a directory", [] { return ::open("/", O_RDONLY | O_DIRECTORY); }, "I/O error 21."},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_child([&] {
            const int fd = c.open_fd();
            read_line_from(fd);
            ::_exit(0);
        });
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(masked(r.err), report("IOError", test_module, c.message)) << c.what;
    }
}

TEST(FinalRead, NonBlockingEmptyPipeIsWaitedFor) {
    // A descriptor that another process made non-blocking: no data yet is not a failure.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::fcntl(p[0], F_SETFL, O_NONBLOCK), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[1]);
        redirect(2, "/dev/null", O_WRONLY);  // a failure shows in the exit code
        read_line_from(p[0]);
        ::_exit(0);
    }
    // Once the child sleeps it waits in the read; one that gave up has ended.
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    for (const std::time_t deadline = std::time(nullptr) + 60; std::time(nullptr) < deadline;) {
        std::ifstream f(stat_path);
        std::string pid_field, name, state;
        f >> pid_field >> name >> state;
        if (state == "S" || state == "Z") break;
        ::usleep(1000);
    }
    // The read end stays open here, so that this write cannot fail if the child has gone.
    ASSERT_EQ(::write(p[1], "\n", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(p[0]);
    ::close(p[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------------------------
// The real program: failures of standard output, all within its first lines

const std::string program_module = base_name(TILEMIND_BINARY);

TEST(ProgramOutput, StdoutToDevFullIsDiskFull) {
    const ChildResult r =
        run_binary(TILEMIND_BINARY, {}, [] { redirect(1, "/dev/full", O_WRONLY); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(masked(r.err), report("IOError", program_module, "Disk full."));
}

TEST(ProgramOutput, ReaderClosingThePipeIsIoError32) {
    ChildOptions o;
    o.stdout_keep = 30;
    const ChildResult r = run_binary(TILEMIND_BINARY, {}, {}, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.signal, 0) << "a closed pipe must be a failed write, not SIGPIPE";
    EXPECT_EQ(masked(r.err), report("IOError", program_module, "I/O error 32."));
    // All that was read before the reader left is the program's output as it began.
    ASSERT_GE(r.out.size(), o.stdout_keep);
    const std::string opening = opening_text();
    const std::size_t n = std::min(r.out.size(), opening.size());
    EXPECT_EQ(r.out.substr(0, n), opening.substr(0, n));
}

TEST(ProgramOutput, UnusableStdoutIsIoError105) {
    const struct {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"descriptor 1 closed", [] { ::close(1); }},
        {"descriptor 1 open for reading only", [] { redirect(1, "/dev/null", O_RDONLY); }},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_binary(TILEMIND_BINARY, {}, c.prepare);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(masked(r.err), report("IOError", program_module, "I/O error 105.")) << c.what;
    }
}

TEST(ProgramOutput, FileSizeLimitKeepsAllThatFits) {
    // A limit inside the first buffer written: the file holds exactly the bytes that fit.
    TempFile file;
    constexpr rlim_t fits = 100;
    const ChildResult r = run_binary(TILEMIND_BINARY, {}, [&] {
        limit(RLIMIT_FSIZE, fits);
        redirect(1, file.path(), O_WRONLY | O_TRUNC);
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.signal, 0) << "a file-size limit must be a failed write, not SIGXFSZ";
    EXPECT_EQ(masked(r.err), report("IOError", program_module, "I/O error 27."));
    const std::string opening = opening_text();
    ASSERT_GT(opening.size(), fits);
    EXPECT_EQ(file.text(), opening.substr(0, fits));
}

TEST(ProgramOutput, NonBlockingStdoutIsWaitedFor) {
    // Another process shares the pipe in non-blocking mode. The reader starts only once the pipe
    // is full, so the program finds it full at least once; it must wait, not fail with EAGAIN.
    // The reader then takes two pipe-fuls and leaves: that, and only that, is the failure.
    ChildOptions o;
    o.wait_for_full_stdout = true;
    o.stdout_keep = 2 * pipe_size;
    const ChildResult r = run_binary(
        TILEMIND_BINARY, {}, [] { ::fcntl(1, F_SETFL, O_NONBLOCK); }, o);
    EXPECT_EQ(masked(r.err), report("IOError", program_module, "I/O error 32."));
    EXPECT_GE(r.out.size(), o.stdout_keep);
    EXPECT_TRUE(r.out.starts_with(opening_text()));
}

// ---------------------------------------------------------------------------------------------
// The whole run, with the quick chooser: its end

const std::string quick_module = base_name(TILEMIND_QUICK_BINARY);

TEST(ProgramEnd, QuickGameIsComplete) {
    // The reference for the tests below.
    const ChildResult r = run_binary(TILEMIND_QUICK_BINARY);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("Move 1 , current score=4, 0\r\n"));
    EXPECT_NE(r.out.find("Game Over. Your score is "), std::string::npos);
    EXPECT_TRUE(r.out.ends_with(".\r\n"));
    EXPECT_EQ(r.out, quick_output()) << "every run plays the same game";
}

TEST(ProgramEnd, FinalReadEndsNormally) {
    const struct {
        const char* what;
        const char* input;
        bool keep_open;
    } cases[] = {
        {"end of input, empty pipe", "", false},
        {"a line", "\r\n", true},
        {"a Ctrl+Z byte", "\x1a", true},
        {"a Ctrl+Z after text", "abc\x1a", true},
        {"text, then the pipe closed", "abc", false},
    };
    for (const auto& c : cases) {
        ChildOptions o;
        o.input = c.input;
        o.keep_input_open = c.keep_open;
        const ChildResult r = run_binary(TILEMIND_QUICK_BINARY, {}, {}, o);
        EXPECT_EQ(r.exit_code, 0) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(r.out, quick_output()) << c.what;
    }
}

TEST(ProgramEnd, FailedFinalReadComesAfterAllOutput) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"stdin open for writing only", [] { redirect(0, "/dev/null", O_WRONLY); }, "I/O error 9."},
        {"stdin a directory", [] { redirect(0, "/", O_RDONLY | O_DIRECTORY); }, "I/O error 21."},
    };
    for (const auto& c : cases) {
        // stderr on the stdout pipe: the report follows the last line of the game.
        const ChildResult r = run_binary(TILEMIND_QUICK_BINARY, {}, [&] {
            c.prepare();
            ::dup2(1, 2);
        });
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(masked(r.out), quick_output() + report("IOError", quick_module, c.message))
            << c.what;
    }
}

TEST(ProgramEnd, LastWriteFailingIsNotExitZero) {
    // Everything fits but the last byte, which only the final write-out sends.
    TempFile file;
    const rlim_t fits = quick_output().size() - 1;
    const ChildResult r = run_binary(TILEMIND_QUICK_BINARY, {}, [&] {
        limit(RLIMIT_FSIZE, fits);
        redirect(1, file.path(), O_WRONLY | O_TRUNC);
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(masked(r.err), report("IOError", quick_module, "I/O error 27."));
    EXPECT_EQ(file.text(), quick_output().substr(0, fits));
}

// ---------------------------------------------------------------------------------------------
// Traps and allocation failures, in a program with the same set-up

const std::string fault_module = base_name(TILEMIND_FAULT_BINARY);
const std::string before_fault = "before the failure\r\nstill buffered\r\n";

TEST(FloatingPointTrap, EachTrapGivesItsReport) {
    // Asked in a child, as the fault program asks: a CPU may refuse the traps.
    const ChildResult probe = run_child([] {
        init_fpu();
        ::_exit(fpu_traps_enabled() ? 0 : 3);
    });
    if (probe.exit_code == 3) GTEST_SKIP() << "this CPU does not trap floating-point exceptions";
    const struct {
        const char* trap;
        const char* kind;
        const char* message;
    } traps[] = {
        {"invalid", "InvalidFloatOperation", "Invalid floating point operation."},
        {"zero", "FloatDivisionByZero", "Floating point division by zero."},
        {"overflow", "FloatOverflow", "Floating point overflow."},
    };
    for (const auto& t : traps) {
        for (const std::vector<std::string>& unit :
             {std::vector<std::string>{"sse"}, {"sse", "thread"}}) {
            std::vector<std::string> args{t.trap};
            args.insert(args.end(), unit.begin(), unit.end());
            const ChildResult r = run_binary(TILEMIND_FAULT_BINARY, args);
            const std::string what = testing::PrintToString(args);
            EXPECT_EQ(r.exit_code, 1) << what;
            EXPECT_EQ(r.signal, 0) << what;
            EXPECT_EQ(r.out, before_fault) << what;
            EXPECT_EQ(masked(r.err), report(t.kind, fault_module, t.message)) << what;
        }
    }
}

TEST(Report, ModuleIsTheProgramFileNotTheNameItWasCalledBy) {
    const ChildResult r = run_child([] {
        char* argv[] = {const_cast<char*>("another-name"), const_cast<char*>("zero"),
                        const_cast<char*>("sse"), nullptr};
        ::execv(TILEMIND_FAULT_BINARY, argv);
        ::_exit(127);
    });
    EXPECT_EQ(masked(r.err),
              report("FloatDivisionByZero", fault_module, "Floating point division by zero."));
}

// Directories below `top` whose path is longer than the system lets /proc/self/exe report,
// made and removed from inside, where each name is short.
constexpr int deep_levels = 20;
const std::string deep_name(250, 'd');

bool enter_deep(const std::string& top, bool create) {
    if (::chdir(top.c_str()) != 0) return false;
    for (int i = 0; i < deep_levels; ++i) {
        if (create && ::mkdir(deep_name.c_str(), 0700) != 0) return false;
        if (::chdir(deep_name.c_str()) != 0) return false;
    }
    return true;
}

TEST(Report, VeryLongModuleNameIsCutAndTheMessageLineKept) {
    char top_template[] = "/tmp/tilemind-deep-XXXXXX";
    ASSERT_NE(::mkdtemp(top_template), nullptr);
    const std::string top = top_template;
    // The program's file is too deep for its path to be read back, so the report names it by
    // the name it was called by: a very long one.
    const ChildResult r = run_child([&] {
        const int from = ::open(TILEMIND_FAULT_BINARY, O_RDONLY);
        if (from < 0 || !enter_deep(top, true)) ::_exit(126);
        const int to = ::open("fault", O_WRONLY | O_CREAT, 0700);
        char buf[65536];
        for (ssize_t n; (n = ::read(from, buf, sizeof buf)) > 0;) {
            if (::write(to, buf, static_cast<std::size_t>(n)) != n) ::_exit(126);
        }
        ::close(from);
        ::close(to);
        std::string name(3000, 'n');
        char* argv[] = {name.data(), const_cast<char*>("zero"), const_cast<char*>("sse"), nullptr};
        ::execv("./fault", argv);
        ::_exit(127);
    });
    run_child([&] {
        if (!enter_deep(top, false)) ::_exit(1);
        ::unlink("fault");
        for (int i = 0; i < deep_levels; ++i) {
            if (::chdir("..") != 0) ::_exit(1);
            ::rmdir(deep_name.c_str());
        }
    });
    ::rmdir(top.c_str());

    // A sanitizer's runtime notes that it cannot read the path either: not the report.
    std::string err = r.err;
    while (err.starts_with("==")) err.erase(0, err.find('\n') + 1);
    EXPECT_EQ(r.exit_code, 1) << err.size() << " bytes on stderr";
    EXPECT_EQ(r.out, before_fault);
    EXPECT_TRUE(err.starts_with("Exception FloatDivisionByZero in module nnnn"))
        << err.substr(0, 80);
    EXPECT_NE(err.find("nnnn at 0x"), std::string::npos) << "the address follows the cut name";
    EXPECT_TRUE(err.ends_with(".\nFloating point division by zero.\n"))
        << err.substr(err.size() - std::min<std::size_t>(err.size(), 80));
    EXPECT_LE(err.size(), 1024u);
}

// The main thread writes numbered lines while another thread fails: the report waits for the
// line being written, writes out the buffer once, and nothing is torn or written twice.
TEST(Report, FromAnotherThreadWhileTheMainThreadWrites) {
    struct Case {
        const char* failure;
        const char* kind;
        const char* message;
    };
    std::vector<Case> cases = {{"zero", "FloatDivisionByZero", "Floating point division by zero."}};
#if !defined(TILEMIND_ASAN) && !defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator reports a failed allocation itself.
    cases.push_back({"huge", "OutOfMemory", "Out of memory."});
#endif
    const std::string filler(80, '-');
    for (const Case& c : cases) {
        const ChildResult r = run_binary(TILEMIND_FAULT_BINARY, {"writing", c.failure});
        EXPECT_EQ(r.exit_code, 1) << c.failure;
        EXPECT_EQ(masked(r.err), report(c.kind, fault_module, c.message)) << c.failure;
        ASSERT_TRUE(r.out.starts_with(before_fault)) << c.failure;
        std::size_t at = before_fault.size();
        int lines = 0;
        for (;; ++lines) {
            const std::string line = "line " + std::to_string(lines) + " " + filler + "\r\n";
            if (r.out.compare(at, line.size(), line) != 0) break;
            at += line.size();
        }
        EXPECT_EQ(at, r.out.size())
            << c.failure << ": after " << lines << " whole lines: " << r.out.substr(at, 200);
        EXPECT_GE(lines, 2000) << c.failure;
    }
}

// A worker thread's memory costs the address space it takes and no more: 100 MiB fit under a
// limit of 160 MiB, which a private allocator arena for the thread (64 MiB reserved, 128 MiB
// while it is made) would exhaust.
// The main thread fails to write while another thread's report waits for that write: the
// report still comes, and the process ends.
TEST(Report, FromAnotherThreadWhileTheMainThreadFailsToWrite) {
    const ChildResult r = run_binary(TILEMIND_FAULT_BINARY, {"blocked"});
    EXPECT_EQ(r.signal, 0) << "the threads waited for each other";
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, before_fault);
    EXPECT_EQ(masked(r.err),
              report("FloatDivisionByZero", fault_module, "Floating point division by zero."));
}

TEST(OutOfMemory, AWorkersMemoryTakesOnlyItsOwnAddressSpace) {
#if defined(TILEMIND_ASAN) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory cannot run under an address-space limit";
#endif
    const ChildResult r = run_binary(TILEMIND_FAULT_BINARY, {"worker", "100"},
                                     [] { limit(RLIMIT_AS, rlim_t{160} << 20); });
    EXPECT_EQ(r.exit_code, 3) << "the program's own end";
    EXPECT_EQ(r.err, "");
}

TEST(OutOfMemory, AllocationFailureGivesTheReport) {
#ifdef TILEMIND_ASAN
    GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself and cannot run under "
                    "an address-space limit";
#endif
    const struct {
        std::vector<std::string> args;
        rlim_t address_space;  // 0: no limit
    } cases[] = {
        {{"huge"}, 0},
        {{"grow"}, rlim_t{256} << 20},
        {{"grow", "thread"}, rlim_t{256} << 20},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_binary(TILEMIND_FAULT_BINARY, c.args, [&] {
            if (c.address_space != 0) limit(RLIMIT_AS, c.address_space);
        });
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(r.exit_code, 1) << what;
        EXPECT_EQ(r.signal, 0) << what << ": no abort, no core dump";
        EXPECT_EQ(r.out, before_fault) << what;
        EXPECT_EQ(masked(r.err), report("OutOfMemory", fault_module, "Out of memory.")) << what;
    }
}

}  // namespace
