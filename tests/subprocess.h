// Runs a program as a child process with given standard input and environment, and collects
// its standard output, standard error and exit status.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    // Command-line arguments after the program's name.
    std::vector<std::string> args{};
    // Bytes fed to standard input through a pipe, which is closed after them.
    std::string input{};
    // When set, standard input is this file instead (e.g. "/dev/null").
    std::optional<std::string> stdin_file{};
    // When set, standard output goes to this file and is not collected (e.g. "/dev/full").
    std::optional<std::string> stdout_file{};
    // Standard output is a terminal (a pseudo-terminal in raw mode, so that no byte is
    // translated), collected as from a pipe.
    bool stdout_terminal = false;
    // When not 0, the width that the terminal tells (TIOCGWINSZ); 0 leaves it unknown.
    unsigned short terminal_columns = 0;
    // Variables to set, and variables to remove, on top of the test's own environment.
    std::map<std::string, std::string> set_env{};
    std::vector<std::string> unset_env{};
    // Stop once this much standard output has arrived: the child is then killed. For programs
    // that run long, when only the start of their output matters.
    std::size_t stdout_limit = static_cast<std::size_t>(-1);
    // When not 0, the child's address space is limited to this many bytes (RLIMIT_AS).
    std::size_t address_space = 0;
    // When not 0, the files that the child writes are limited to this many bytes (RLIMIT_FSIZE,
    // as `ulimit -f` sets it).
    std::size_t file_size = 0;
    // When not 0, this signal is sent to the child once, as soon as its standard output holds
    // `signal_after` (e.g. SIGINT once the first result line is out).
    int signal = 0;
    std::string signal_after{};
};

struct RunResult {
    std::string out;
    std::string err;
    int exit_code = -1;  // -1 when the child did not exit by itself
    int signal = 0;      // the signal that ended it, 0 when it exited
};

RunResult run_process(const std::string& path, const RunOptions& options = {});

// A child whose standard output is a pipe that the test reads only when it chooses: once the
// pipe is full, the child's writes block, as they do on a pipe that nobody reads. Started with
// the args, environment and standard input of the options; killed if still running at the end.
class HeldChild {
  public:
    HeldChild(const std::string& path, const RunOptions& options);
    ~HeldChild();
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    bool started() const { return pid_ > 0; }
    // The child's main thread waits in a write to its standard output: the pipe is full.
    bool output_blocked() const;
    // The threads of the child, from /proc.
    int threads() const;
    // Whether a signal sent to the child is still pending (not yet handled by any thread).
    bool signal_pending(int signal) const;
    void send(int signal) const;
    // Waits until the condition holds, looking every few milliseconds; false if the child ended
    // first or 60 s went by (a hang, not a measure of speed).
    template <class Condition>
    bool wait_until(Condition done) const {
        for (int i = 0; i < 6000; ++i) {
            if (done()) return true;
            if (ended()) return false;
            pause();
        }
        return false;
    }
    // Reads the output to its end, or leaves it unread, and waits for the child to end; when it
    // has not ended 60 s later it is killed (the result then names SIGKILL).
    RunResult finish(bool read_output);

  private:
    bool ended() const;
    static void pause();

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    mutable int status_ = -1;  // once the child has been waited for
};
