#include "runtime/line_input.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<std::string> lines;
    LineStatus last;
};

// Every line of `input` until the end or a refused line, with lines of at most `max` bytes.
Read read_all(const std::string& input, std::size_t max) {
    const int fd = ::memfd_create("tilemind-input", 0);
    EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::lseek(fd, 0, SEEK_SET);
    LineInput in(fd, max);
    Read r;
    std::string line;
    while ((r.last = in.next(line)) == LineStatus::line) r.lines.push_back(line);
    ::close(fd);
    return r;
}

TEST(LineInput, LinesEndWithLfOrCrLfAndTheLastMayLackIt) {
    const Read r = read_all("0x10002\r\n2 0 0 0\n\nlast", 100);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"0x10002", "2 0 0 0", "", "last"}));
    EXPECT_EQ(r.last, LineStatus::end);
    EXPECT_EQ(read_all("", 100).lines.size(), 0u);
    EXPECT_EQ(read_all("one\n", 100).lines, std::vector<std::string>{"one"});
}

// The bound is on the line without its line break, across reads of any size.
TEST(LineInput, ALineOverTheBoundIsRefused) {
    const std::size_t max = 4096;
    const std::string full(max, 'a');
    EXPECT_EQ(read_all(full + "\r\nb\n", max).lines, (std::vector<std::string>{full, "b"}));
    EXPECT_EQ(read_all(full, max).last, LineStatus::end);

    const Read over = read_all("ok\n" + full + "a\nb\n", max);
    EXPECT_EQ(over.lines, std::vector<std::string>{"ok"});
    EXPECT_EQ(over.last, LineStatus::too_long);
    EXPECT_EQ(read_all(full + "a", max).last, LineStatus::too_long);
    EXPECT_EQ(read_all(std::string(1 << 20, 'a'), max).last, LineStatus::too_long);
    EXPECT_EQ(read_all(full + "\r\r\n", max).last, LineStatus::too_long);
}

// A line of the most bytes followed by CR LF, wherever the reads cut the input: with a first
// line of each length before it, the CR ends one read and the LF starts the next for any read
// size up to 4097 bytes.
TEST(LineInput, AFullLineIsALineWhereverItsCrAndLfAreSplit) {
    const std::size_t max = 4096;
    const std::string full(max, 'a');
    for (std::size_t before = 0; before <= max; ++before) {
        const std::string first(before, 'b');
        const Read r = read_all(first + "\n" + full + "\r\n", max);
        EXPECT_EQ(r.last, LineStatus::end) << before;
        ASSERT_EQ(r.lines.size(), 2u) << before;
        EXPECT_EQ(r.lines[1], full) << before;
    }
}

}  // namespace
