#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "subprocess.h"

namespace {

std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    lines.push_back(text.substr(at));  // whatever follows the last line break
    return lines;
}

// Every LF has a CR before it and every CR an LF after it; a run that was stopped may end
// between the two.
bool only_crlf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n') return false;
    }
    return true;
}

bool all_digits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Four tile values (0 or a power of two), each right-aligned in at least four characters,
// one blank between them. Gives the largest value, or -1 when the line is not like that.
int grid_line_largest(const std::string& line) {
    std::istringstream in(line);
    std::string rebuilt;
    int largest = 0;
    for (int i = 0; i < 4; ++i) {
        std::string field;
        if (!(in >> field) || !all_digits(field)) return -1;
        const int v = std::stoi(field);
        if (v != 0 && (v < 2 || (v & (v - 1)) != 0)) return -1;
        if (i > 0) rebuilt += ' ';
        rebuilt += std::string(field.size() < 4 ? 4 - field.size() : 0, ' ') + field;
        largest = std::max(largest, v);
    }
    return rebuilt == line ? largest : -1;
}

// The quick build plays the whole game at once; the standard input only ends the wait.
TEST(QuickBinary, WholeRunEndsWithExitCodeZero) {
    struct Input {
        const char* what;
        RunOptions options;
    };
    const Input inputs[] = {
        {"/dev/null", {.stdin_file = "/dev/null"}},
        {"an empty closed pipe", {}},
        {"Enter", {.input = "\r\n"}},
        {"text without a line break", {.input = "q"}},
    };
    std::string first_out;
    for (const Input& in : inputs) {
        const RunResult r = run_process(TILEMIND_QUICK_BINARY, in.options);
        EXPECT_EQ(r.exit_code, 0) << in.what << "\n" << r.err;
        EXPECT_EQ(r.err, "") << in.what;
        if (first_out.empty()) first_out = r.out;
        EXPECT_EQ(r.out, first_out) << in.what << ": every run plays the same game";
    }
}

TEST(QuickBinary, OutputLinesAndTheEnd) {
    const RunResult r = run_process(TILEMIND_QUICK_BINARY, {.stdin_file = "/dev/null"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(only_crlf(r.out));
    const std::vector<std::string> lines = crlf_lines(r.out);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.back(), "") << "the last line lacks its line break";
    EXPECT_EQ(lines[0], "Move 1 , current score=4, 0");
    EXPECT_EQ(lines[1], "");  // this chooser writes nothing

    // The final grid follows the empty line of the last move directly: no turn line.
    const std::size_t end = lines.size() - 6;
    EXPECT_EQ(lines[end - 1], "");
    int largest = 0;
    for (std::size_t i = end; i < end + 4; ++i) {
        const int v = grid_line_largest(lines[i]);
        EXPECT_GE(v, 0) << "'" << lines[i] << "'";
        largest = std::max(largest, v);
    }
    const std::string& over = lines[end + 4];
    const std::string head = "Game Over. Your score is ";
    const std::string middle = ". The hightest rank you achieved was ";
    const std::size_t at = over.find(middle);
    ASSERT_TRUE(over.starts_with(head) && at != std::string::npos && over.ends_with(".")) << over;
    EXPECT_TRUE(all_digits(over.substr(head.size(), at - head.size()))) << over;
    const std::string rank = over.substr(at + middle.size(), over.size() - at - middle.size() - 1);
    ASSERT_TRUE(all_digits(rank)) << over;
    EXPECT_EQ(1 << std::stoi(rank), largest) << "the rank is the exponent of the largest tile";
}

// To a file the output leaves the buffer at exit, and must come out whole all the same.
TEST(QuickBinary, FileOutputEqualsPipeOutput) {
    const std::string path =
        testing::TempDir() + "tilemind_quick_output_" + std::to_string(::getpid()) + ".txt";
    const RunResult to_pipe = run_process(TILEMIND_QUICK_BINARY, {.stdin_file = "/dev/null"});
    const RunResult to_file =
        run_process(TILEMIND_QUICK_BINARY, {.stdin_file = "/dev/null", .stdout_file = path});
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, to_pipe.out);
    std::filesystem::remove(path);
}

// A German locale, and a Pashto one whose separator U+066B takes two bytes in UTF-8, made for
// these tests alone in a directory that LOCPATH points to.
class CommaLocale : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        char dir_template[] = "/tmp/tilemind-locale-XXXXXX";
        if (::mkdtemp(dir_template) == nullptr) return;
        dir_ = dir_template;
        for (const char* localedef : {"/usr/bin/localedef", "/usr/sbin/localedef"}) {
            if (!std::filesystem::exists(localedef)) continue;
            for (const std::string name : {"de_DE", "ps_AF"}) {
                run_process(localedef,
                            {.args = {"-i", name, "-f", "UTF-8", dir_ + "/" + name + ".UTF-8"}});
            }
            break;
        }
        // glibc's newlocale leaks its copy of LOCPATH; the leak checker of a sanitizer build
        // would turn that into exit code 1.
        std::ofstream(dir_ + "/lsan.supp") << "leak:__newlocale\nleak:__argz_add_sep\n";
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    void SetUp() override {
        for (const char* name : {"/de_DE.UTF-8", "/ps_AF.UTF-8"}) {
            if (dir_.empty() || !std::filesystem::exists(dir_ + name + "/LC_NUMERIC")) {
                GTEST_SKIP() << "localedef could not make the locale " << name;
            }
        }
    }
    // The locale variables of the test's own environment are removed first.
    static RunOptions with_locale(std::map<std::string, std::string> vars) {
        vars["LOCPATH"] = dir_;
        vars["LSAN_OPTIONS"] = "suppressions=" + dir_ + "/lsan.supp";
        return {.stdin_file = "/dev/null",
                .set_env = std::move(vars),
                .unset_env = {"LC_ALL", "LC_NUMERIC", "LANG"}};
    }
    static inline std::string dir_;
};

TEST_F(CommaLocale, SeparatorComesFromTheLocaleVariables) {
    const std::string de = "de_DE.UTF-8";
    struct Case {
        std::map<std::string, std::string> vars;
        const char* out;
    };
    const Case cases[] = {
        {{{"LC_ALL", de}}, "491947,66|3|16384\r\n"},
        {{{"LC_NUMERIC", de}}, "491947,66|3|16384\r\n"},
        {{{"LANG", de}}, "491947,66|3|16384\r\n"},
        {{{"LANG", de}, {"LC_ALL", "C"}}, "491947.66|3|16384\r\n"},
        {{{"LANG", de}, {"LC_NUMERIC", "C"}}, "491947.66|3|16384\r\n"},
        // ARABIC DECIMAL SEPARATOR, both of its bytes.
        {{{"LC_ALL", "ps_AF.UTF-8"}},
         "491947\xd9\xab"
         "66|3|16384\r\n"},
        {{{"LC_NUMERIC", "ps_AF.UTF-8"}, {"LANG", de}},
         "491947\xd9\xab"
         "66|3|16384\r\n"},
        {{}, "491947.66|3|16384\r\n"},
    };
    for (const Case& c : cases) {
        std::string vars;
        for (const auto& [name, value] : c.vars) vars += name + "=" + value + " ";
        const RunResult r = run_process(TILEMIND_FORMAT_PROBE, with_locale(c.vars));
        EXPECT_EQ(r.exit_code, 0) << vars << r.err;
        EXPECT_EQ(r.out, c.out) << vars;
    }
}

// The real program plays a long game: only its first turn is read, then it is stopped.
void expect_first_turn(RunOptions options, const std::string& s) {
    options.stdout_limit = 2048;
    const RunResult r = run_process(TILEMIND_BINARY, options);
    EXPECT_TRUE(only_crlf(r.out));
    const std::vector<std::string> lines = crlf_lines(r.out);
    ASSERT_GE(lines.size(), 13u) << r.out << r.err;
    const std::string expected[] = {
        "Move 1 , current score=4, 0",
        "   4    0    0    0",
        "   2    0    0    0",
        "   0    0    0    0",
        "   0    0    0    0",
        "Current scores: heur 543000, actual 4",
        "Move 0: result 0" + s + "00: eval 0 moves. (0 Cache hits)in ",
        "Move 1: result 491947" + s + "66: eval 6088 moves. (8962 Cache hits)in ",
        "Move 2: result 0" + s + "00: eval 0 moves. (0 Cache hits)in ",
        "Move 3: result 496241" + s + "91: eval 5644 moves. (8980 Cache hits)in ",
        "",
        "Move 2 , current score=4, 0",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        if (i < 6 || i > 9) {
            EXPECT_EQ(lines[i], expected[i]) << "line " << i;
            continue;
        }
        // The milliseconds differ from run to run.
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
        const std::string ms = lines[i].substr(expected[i].size());
        EXPECT_TRUE(ms.ends_with(" ms") && all_digits(ms.substr(0, ms.size() - 3))) << lines[i];
    }
}

TEST(RealBinary, FirstTurn) {
    expect_first_turn({.stdin_file = "/dev/null",
                       .set_env = {{"LC_ALL", "C"}},
                       .unset_env = {"LC_NUMERIC", "LANG"}},
                      ".");
}

TEST_F(CommaLocale, RealProgramRatingsUseTheComma) {
    expect_first_turn(with_locale({{"LC_ALL", "de_DE.UTF-8"}}), ",");
}

// The text keeps the locale's separator; JSON numbers always have a point.
TEST_F(CommaLocale, AnalyseTextUsesTheCommaAndJsonThePoint) {
    RunOptions options = with_locale({{"LC_ALL", "de_DE.UTF-8"}});
    options.args = {"analyse", "0x10002"};
    const RunResult text = run_process(TILEMIND_BINARY, options);
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find("Move 1: result 491947,66: eval 6088 moves."), std::string::npos)
        << text.out;
    options.args = {"--json", "analyse", "0x10002"};
    const RunResult json = run_process(TILEMIND_BINARY, options);
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_NE(json.out.find("\"rating\":491947.656,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"rating\":496241.906,"), std::string::npos) << json.out;
}

// Whether the text after `head` in `out`, up to `end`, is a number with `decimals` places after
// `sep` (right-aligned: blanks before it are left out).
bool fixed_after(const std::string& out, const std::string& head, const std::string& end,
                 const std::string& sep, std::size_t decimals) {
    const std::size_t at = out.find(head);
    if (at == std::string::npos) return false;
    std::string figure =
        out.substr(at + head.size(), out.find(end, at + head.size()) - at - head.size());
    figure.erase(0, figure.find_first_not_of(' '));
    const std::size_t point = figure.find(sep);
    return point != std::string::npos && all_digits(figure.substr(0, point)) &&
           figure.size() == point + sep.size() + decimals &&
           all_digits(figure.substr(point + sep.size()));
}

// The text of `games` keeps the locale's separator, in the seconds of each game and in the
// table, and JSON the point.
TEST_F(CommaLocale, GamesTextUsesTheLocaleSeparatorAndJsonThePoint) {
    for (const auto& [locale, sep] :
         {std::pair<std::string, std::string>{"de_DE.UTF-8", ","}, {"ps_AF.UTF-8", "\xd9\xab"}}) {
        RunOptions options = with_locale({{"LC_ALL", locale}});
        options.args = {"games", "2", "--turns", "30"};
        const RunResult text = run_process(TILEMIND_BINARY, options);
        EXPECT_EQ(text.exit_code, 0) << text.err;
        EXPECT_EQ(text.out.find('.'), std::string::npos) << text.out;
        for (const std::string& line :
             {"\r\nmean score              194" + sep + "0 (standard error 2" + sep + "0)\r\n",
              "\r\nmedian score            194" + sep + "0 (the mean of the two middle scores)\r\n",
              "\r\nreached 2048              0" + sep + "0% (0 of 2; 95% interval 0" + sep +
                  "0% to 65" + sep + "8%)\r\n"}) {
            EXPECT_NE(text.out.find(line), std::string::npos) << locale << line << text.out;
        }
        EXPECT_TRUE(
            fixed_after(text.out, "\r\n         1       196       32      30", "\r\n", sep, 2))
            << text.out;

        options.args = {"--json", "games", "2", "--turns", "30"};
        const RunResult json = run_process(TILEMIND_BINARY, options);
        EXPECT_EQ(json.exit_code, 0) << json.err;
        EXPECT_NE(json.out.find("\"mean_score\":194.0,\"median_score\":194.0,"), std::string::npos)
            << json.out;
        EXPECT_TRUE(fixed_after(json.out, "\"wall_seconds\":", ",", ".", 3)) << json.out;
    }
}

}  // namespace
