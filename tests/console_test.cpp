#include "runtime/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "capture.h"

namespace {

// The expected texts are written with "." and compared in whatever locale the tests run in.
std::string localised(std::string s) {
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, decimal_separator());
    return s;
}

TEST(FormatText, Integers) {
    struct Case {
        const char* format;
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {"%4d", 0, "   0"},
        {"%4d", 16384, "16384"},
        {"%4d", -5, "  -5"},
        {"%4d", -1234, "-1234"},
        {"%d", 0, "0"},
        {"%d", -123, "-123"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%d", INT32_MAX, "2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_text(c.format, {c.value}), c.text) << c.format << " " << c.value;
    }
}

// Halves go away from zero, but only after the value has been cut to 18 significant digits:
// a value just short of a half that those digits round up to it is rounded up as well.
TEST(FormatText, FixedNotation) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%.0f", 1234.5, "1235"},
        {"%.0f", -0.4, "0"},
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.0f", 0.5, "1"},
        {"%.0f", -0.5, "-1"},
        {"%.0f", 9.5, "10"},
        {"%.0f", -99.5, "-100"},
        {"%.0f", -0.0, "0"},
        {"%.0f", 916.0, "916"},
        {"%f", 1234.5, "1234.50"},
        {"%f", 0.1f, "0.10"},
        {"%f", 0.125, "0.13"},
        {"%f", 491947.65625f, "491947.66"},
        {"%f", 496241.90625f, "496241.91"},
        {"%f", 0.000001f, "0.00"},
        {"%f", 0.0, "0.00"},
        {"%f", -1234.5, "-1234.50"},
        {"%f", -0.004, "0.00"},
        {"%f", -0.005, "-0.01"},
        {"%f", 999.995, "1000.00"},
        {"%f", -99.995, "-100.00"},
        // As a double 9.995 is 9.99499999999999921..., which 18 digits keep below the half.
        {"%f", 9.995, "9.99"},
        // 0.105 as a double is 0.104999999999999996114...: 18 digits keep it below the half,
        // where 17 would make it 0.105 and round it up.
        {"%f", 0.105, "0.10"},
        // 1000.005 as a double is 1000.00499999999999545...: 18 digits make it 1000.005.
        {"%f", 1000.005, "1000.01"},
        {"%f", 123456789012.345, "123456789012.35"},
        {"%f", 1e-30, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_text(c.format, {c.value}), localised(c.text))
            << c.format << " " << c.value;
    }
}

TEST(FormatText, DirectivesTakeTheArgumentsInOrder) {
    EXPECT_EQ(format_text("Move %d , current score=%.0f, %d", {1, 4.0f, 0}),
              "Move 1 , current score=4, 0");
    EXPECT_EQ(format_text("%4d %4d %4d %4d", {2, 0, 8, 1024}), "   2    0    8 1024");
    EXPECT_EQ(format_text("Move %d: result %f: eval %d moves.", {3, 496241.90625f, 5644}),
              localised("Move 3: result 496241.91: eval 5644 moves."));
    EXPECT_EQ(format_text("no directive", {}), "no directive");
}

TEST(WriteLine, EndsEveryLineWithCrLf) {
    OutputCapture out;
    write_line("abc");
    write_line("");
    write_line("d");
    EXPECT_EQ(out.text(), "abc\r\n\r\nd\r\n");
}

// Not a terminal: the buffer goes out only when it is full.
TEST(WriteLine, FileOutputIsWrittenIn128ByteBlocks) {
    OutputCapture out;
    const std::string line(60, 'x');
    write_line(line);
    write_line(line);
    EXPECT_EQ(out.written(), "");
    write_line(line);
    const std::string all = line + "\r\n" + line + "\r\n" + line + "\r\n";
    EXPECT_EQ(out.written(), all.substr(0, 128));
    EXPECT_EQ(out.text(), all);
}

// A terminal sees each line as soon as it is written, without a flush. The pseudo-terminal is
// put in raw mode so that it passes the bytes on unchanged.
TEST(WriteLine, TerminalGetsEveryLineAtOnce) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw;
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

    set_output_fd(slave);
    write_line("abc");
    std::string got;
    pollfd p{master, POLLIN, 0};
    // Waits for the bytes; a buffered line never arrives and ends the wait unread.
    while (got.size() < 5 && ::poll(&p, 1, 10000) == 1) {
        char buf[16];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    set_output_fd(1);
    ::close(slave);
    ::close(master);
    EXPECT_EQ(got, "abc\r\n");
}

// Feeds the bytes through a closed pipe to read_line_from and returns what it left unread.
std::string left_after_read_line(const std::string& input) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const bool fed =
        ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fds[1]);
    read_line_from(fds[0]);
    std::string left;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) left.append(buf, n);
    ::close(fds[0]);
    return fed ? left : "write failed";
}

TEST(ReadLine, ConsumesOneLineAndNoMore) {
    struct Case {
        const char* input;
        const char* left;
    };
    const Case cases[] = {
        {"abc\r\ndef\n", "def\n"},
        {"\nx", "x"},
        {"ab\x1a"
         "cd\n",
         "cd\n"},  // Ctrl+Z ends the line
        {"no line break", ""},
        {"", ""},  // end of input returns at once
    };
    for (const Case& c : cases) EXPECT_EQ(left_after_read_line(c.input), c.left) << c.input;
}

// The read system calls this process has made so far.
long read_calls() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long value = -1;
    while (io >> name >> value) {
        if (name == "syscr:") return value;
    }
    return -1;
}

// A very long line is read in blocks, not byte by byte, and what follows it stays unread.
TEST(ReadLine, LongLineTakesFewReadsAndLeavesTheNextLine) {
    const std::size_t size = std::size_t{4} << 20;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        const std::string block(65536, 'x');
        for (std::size_t sent = 0; sent < size; sent += block.size()) {
            if (::write(fds[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                break;
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(fds[1], "\nnext\n", 6);
        ::close(fds[1]);
    });
    const long before = read_calls();
    read_line_from(fds[0]);
    const long after = read_calls();
    writer.join();
    char left[16] = {};
    EXPECT_EQ(::read(fds[0], left, sizeof left), 5);
    EXPECT_STREQ(left, "next\n");
    ::close(fds[0]);
    ASSERT_GE(before, 0) << "no /proc/self/io";
    EXPECT_LT(after - before, 4096) << "reads for a line of " << size << " bytes";
}

// A file is left just after the line, however much a block took from it.
TEST(ReadLine, FileIsLeftJustAfterTheLine) {
    const int fd = ::memfd_create("tilemind-input", 0);
    ASSERT_GE(fd, 0);
    const std::string text = "first\r\nsecond\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    read_line_from(fd);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7);
    ::close(fd);
}

}  // namespace
