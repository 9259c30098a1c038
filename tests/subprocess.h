// Runs a program as a child process with given standard input and environment, and collects
// its standard output, standard error and exit status.
#pragma once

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
