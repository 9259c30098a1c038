/*
 * Starts a program as a child process with a chosen environment and streams, and turns what
 * becomes of it into a RunResult: its output, its error output, and its exit code or the signal
 * that ended it. run_process does this in one call, feeding input and draining output until the
 * streams end. HeldChild leaves the child running with its output unread, so that a caller can
 * look at it through /proc, signal it and then call finish. Both build the ChildCommand before the
 * fork, hand over to exec_child after it, and close the child's ends in the parent, without which
 * the reads would never reach an end.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <initializer_list>

extern char** environ;

namespace {

// Inherited entries that set_env names are left out before the new ones are appended, so a
// variable is not listed twice. A name in both set_env and unset_env ends up set.
std::vector<std::string> child_environment(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = options.set_env.count(name) != 0;
        for (const std::string& u : options.unset_env) dropped = dropped || u == name;
        if (!dropped) env.push_back(entry);
    }
    for (const auto& [name, value] : options.set_env) env.push_back(name + "=" + value);
    return env;
}

// A pseudo-terminal in raw mode: the reading end in out[0], the child's in out[1].
bool open_terminal(int out[2]) {
    // O_NOCTTY, here and on the child's end, keeps the terminal from becoming the controlling
    // terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    const char* name =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios mode{};
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) {
        ::close(master);
        if (slave >= 0) ::close(slave);
        return false;
    }
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    out[0] = master;
    out[1] = slave;
    return true;
}

// The arguments and environment of a child, as execve takes them, built before the fork.
struct ChildCommand {
    // The arrays hold pointers into env_strings, path and options.args, so the caller's path and
    // options must outlive this object. env_strings is complete before the first pointer is taken,
    // as a later growth could move the strings.
    ChildCommand(const std::string& path, const RunOptions& options)
        : env_strings(child_environment(options)) {
        for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
    }
    std::vector<std::string> env_strings;
    std::vector<char*> env;
    std::vector<char*> argv;
};

// Makes fd the descriptor `target` of the child, open across exec.
bool place(int fd, int target) {
    // dup2 of a descriptor onto itself changes nothing and would leave close-on-exec set, so the
    // flag is cleared by hand. A real duplicate starts without the flag.
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* env, int in, int out,
                             int err, std::size_t address_space, std::size_t file_size) {
    // A failure here, in a limit or in execve shows up in the parent as exit code 127. _exit skips
    // the exit handlers and stdio buffers copied from the parent.
    if (!place(in, 0) || !place(out, 1) || !place(err, 2)) ::_exit(127);
    // Zero leaves the inherited limit as it is.
    if (address_space != 0) {
        const rlimit limit{address_space, address_space};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    if (file_size != 0) {
        const rlimit limit{file_size, file_size};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // The test ignores SIGPIPE for itself; the program under test gets the default back.
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(path, argv, env);
    ::_exit(127);
}

void close_all(std::initializer_list<int> fds) {
    for (const int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}

// One read from each of the child's output pipes that poll found ready, into its string; a pipe
// at its end or failing is closed and marked -1.
void read_ready(const pollfd* ready, int* const (&pipes)[2], std::string* const (&sinks)[2]) {
    for (int i = 0; i < 2; ++i) {
        // poll reports a hang-up or an error even though only POLLIN was asked for, so the read
        // below also runs then and finds the end. An entry already at -1 is ignored by poll and
        // has revents 0.
        if (ready[i].revents == 0) continue;
        char buf[4096];
        const ssize_t n = ::read(*pipes[i], buf, sizeof buf);
        if (n > 0) {
            sinks[i]->append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(*pipes[i]);
            *pipes[i] = -1;
        }
    }
}

}  // namespace

RunResult run_process(const std::string& path, const RunOptions& options) {
    RunResult result;
    // A child that exits before it has read all its input must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);

    const ChildCommand command(path, options);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // With a file as stdin, in[1] stays -1 and the feeding below is skipped; likewise out[0] stays
    // -1 when stdout goes to a file.
    if (options.stdin_file) {
        in[0] = ::open(options.stdin_file->c_str(), O_RDONLY | O_CLOEXEC);
    } else if (::pipe2(in, O_CLOEXEC) != 0) {
        in[0] = -1;
    }
    if (options.stdout_file) {
        out[1] =
            ::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else if (options.stdout_terminal) {
        if (!open_terminal(out)) out[1] = -1;
        if (out[1] >= 0 && options.terminal_columns != 0) {
            winsize size{};
            size.ws_row = 24;
            size.ws_col = options.terminal_columns;
            ::ioctl(out[1], TIOCSWINSZ, &size);
        }
    } else if (::pipe2(out, O_CLOEXEC) != 0) {
        out[1] = -1;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) err[1] = -1;
    // One stream that could not be opened skips the fork and takes the same path as a failed fork.
    const pid_t pid = in[0] >= 0 && out[1] >= 0 && err[1] >= 0 ? ::fork() : -1;
    if (pid == 0)
        exec_child(path.c_str(), command.argv.data(), command.env.data(), in[0], out[1], err[1],
                   options.address_space, options.file_size);
    close_all({in[0], out[1], err[1]});
    if (pid < 0) {
        close_all({in[1], out[0], err[0]});
        result.err = "tilemind tests: could not start " + path;
        return result;
    }

    // Feed stdin and drain stdout and stderr together, so that no pipe fills up and blocks.
    // Non-blocking, so that a large input cannot stall the loop while the child waits for us.
    std::size_t fed = 0;
    // Signal 0 means that none is to be sent, which counts as sent already.
    bool signalled = options.signal == 0;
    if (in[1] >= 0) ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    // With no input the pipe is closed at once, so that the child reads end of file instead of
    // waiting.
    if (in[1] >= 0 && options.input.empty()) ::close(in[1]), in[1] = -1;
    while (in[1] >= 0 || out[0] >= 0 || err[0] >= 0) {
        pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t n =
                ::write(in[1], options.input.data() + fed, options.input.size() - fed);
            if (n > 0) fed += static_cast<std::size_t>(n);
            // A full pipe or an interrupted write is tried again after the next poll. Any other
            // error, such as EPIPE from a child that has stopped reading, ends the feeding.
            const bool failed = n < 0 && errno != EAGAIN && errno != EINTR;
            if (failed || fed == options.input.size()) ::close(in[1]), in[1] = -1;
        }
        read_ready(fds + 1, {&out[0], &err[0]}, {&result.out, &result.err});
        // The whole output so far is searched, so a text split between two reads is still found.
        if (!signalled && result.out.find(options.signal_after) != std::string::npos) {
            ::kill(pid, options.signal);
            signalled = true;
        }
        // Checked after a whole read, so the output can pass the limit: with a limit of 5000, two
        // full reads of 4096 stop at 8192 bytes.
        if (result.out.size() >= options.stdout_limit) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    // Closed before the wait, so that a child still writing after an early break gets an error
    // instead of blocking on a full pipe.
    close_all({in[1], out[0], err[0]});

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// Of the options, only the arguments, the environment and stdin_file count here: stdout is a pipe
// whatever they say, and the limits are passed as 0. Nothing reads that pipe until finish, so a
// child that writes more than it holds blocks.
HeldChild::HeldChild(const std::string& path, const RunOptions& options) {
    ::signal(SIGPIPE, SIG_IGN);
    const ChildCommand command(path, options);

    const int in = ::open(options.stdin_file.value_or("/dev/null").c_str(), O_RDONLY | O_CLOEXEC);
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (in < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        close_all({in, out[0], out[1], err[0], err[1]});
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0)
        exec_child(path.c_str(), command.argv.data(), command.env.data(), in, out[1], err[1], 0, 0);
    close_all({in, out[1], err[1]});
    out_ = out[0];
    err_ = err[0];
}

HeldChild::~HeldChild() {
    // ended() comes first because a reaped process id may be reused, and the kill could then hit
    // another process.
    if (pid_ > 0 && !ended()) {
        ::kill(pid_, SIGKILL);
        finish(false);
    }
    close_all({out_, err_});
}

bool HeldChild::output_blocked() const {
    // The system call that the main thread waits in, and its first argument: "running" when it
    // waits in none.
    std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
    // For "running" the extraction fails and sets number to 0, but fd stays empty, so the answer
    // is false. If the file cannot be opened, number stays -1.
    long number = -1;
    std::string fd;
    call >> number >> fd;
    return number == SYS_write && fd == "0x1";
}

int HeldChild::threads() const {
    int n = 0;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) n = std::stoi(line.substr(8));
    }
    return n;
}

bool HeldChild::signal_pending(int signal) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // The masks are hexadecimal with signal 1 in the lowest bit: SIGTERM, 15, is 1 << 14, or
    // 0x4000.
    const unsigned long long bit = 1ULL << (signal - 1);
    for (std::string line; std::getline(status, line);) {
        // Sent to the process, or already to one of its threads.
        if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:")) {
            if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
        }
    }
    return false;
}

void HeldChild::send(int signal) const {
    ::kill(pid_, signal);
}

bool HeldChild::ended() const {
    // A child can be reaped only once, so its status is kept for later calls and for finish. A
    // negative status_ means not yet reaped.
    if (status_ >= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

void HeldChild::pause() {
    const timespec t{0, 10'000'000};
    ::nanosleep(&t, nullptr);
}

// With read_output, both pipes are drained to their ends before the wait, with no time limit.
// Without it, the child must end with its stdout unread, and is killed if wait_until gives up, as
// when it is blocked on a full pipe.
RunResult HeldChild::finish(bool read_output) {
    RunResult result;
    if (pid_ <= 0) return result;
    if (!read_output) {
        if (!wait_until([this] { return ended(); })) ::kill(pid_, SIGKILL);
        // The output left unread is dropped; the error output is read either way.
        close_all({out_});
        // At -1, poll passes over it, the loop below waits for the error output alone, and the
        // destructor does not close it again.
        out_ = -1;
    }
    while (out_ >= 0 || err_ >= 0) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        read_ready(fds, {&out_, &err_}, {&result.out, &result.err});
    }
    // ended() may have reaped the child already, and a second waitpid would then have no child to
    // report.
    if (status_ < 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = status;
    }
    if (WIFEXITED(status_)) result.exit_code = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
    return result;
}
