// The command line of the real program, run as a subprocess: the options, analyse, bad usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "subprocess.h"
#include "trace.h"

namespace {

// The C locale, so that the text's decimal separator is "."; standard input is empty.
RunOptions with_args(std::vector<std::string> args, std::string input = "") {
    // Designated initialisers have to follow the order in which RunOptions declares its members,
    // and the members not named here keep their defaults. Tests that redirect a stream or limit
    // the output take the returned value and set stdin_file, stdout_file or stdout_limit on it
    // before the run. LC_ALL overrides the other locale variables.
    return {.args = std::move(args),
            .input = std::move(input),
            .set_env = {{"LC_ALL", "C"}},
            .unset_env = {"LC_NUMERIC", "LANG"}};
}

// The shortcut for tests that need just arguments and a text on standard input. A test that also
// redirects a stream or limits the output builds its own options from with_args and calls
// run_process itself.
RunResult run(std::vector<std::string> args, std::string input = "") {
    return run_process(TILEMIND_BINARY, with_args(std::move(args), std::move(input)));
}

// Used in failure messages. The quotes keep blanks and empty arguments visible: {"--seed", " 1"}
// becomes " '--seed' ' 1'".
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += " '" + a + "'";
    return s;
}

// The text for Board 0x10002. A hexadecimal digit is the exponent of a tile, the lowest digit
// being the top left cell and four digits making a row: digit 0 is 2, so the first cell is 4, and
// digit 4 is 1, so the second row starts with 2. Moves 0 to 3 are up, down, left and right. Up and
// left change nothing here, hence their zero ratings and counters. The "#" is where the masked
// milliseconds were.
const std::string opening_text =
    "   4    0    0    0\r\n"
    "   2    0    0    0\r\n"
    "   0    0    0    0\r\n"
    "   0    0    0    0\r\n"
    "Current scores: heur 543000, actual 4\r\n"
    "Move 0: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "Move 1: result 491947.66: eval 6088 moves. (8962 Cache hits)in # ms\r\n"
    "Move 2: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "Move 3: result 496241.91: eval 5644 moves. (8980 Cache hits)in # ms\r\n"
    "Best move: right\r\n";

// Board 0x3434434334343403, whose lowest digits 3, 0, 4, 3 give the top row 8 0 16 8. The actual
// score fits (r - 1) * 2^r for a tile 2^r: eight 8s at 16 and seven 16s at 48 make 128 + 336 =
// 464. Move 2 shows 0.00 yet tried 8 moves: its rating is not zero, only too small for two
// decimals, as crowded_json shows.
const std::string crowded_text =
    "   8    0   16    8\r\n"
    "  16    8   16    8\r\n"
    "   8   16    8   16\r\n"
    "  16    8   16    8\r\n"
    "Current scores: heur 199000, actual 464\r\n"
    "Move 0: result 390205.97: eval 562812 moves. (87186 Cache hits)in # ms\r\n"
    "Move 1: result 345242.88: eval 1008040 moves. (49827 Cache hits)in # ms\r\n"
    "Move 2: result 0.00: eval 8 moves. (0 Cache hits)in # ms\r\n"
    "Move 3: result 350942.31: eval 1094812 moves. (73186 Cache hits)in # ms\r\n"
    "Best move: up\r\n";

// A full Board with no two equal neighbours, so no move changes it. The ratings are still listed,
// all zero, and the last line says so instead of naming a best move. The actual score is that of
// eight 4s at 4 each.
const std::string stuck_text =
    "   2    4    2    4\r\n"
    "   4    2    4    2\r\n"
    "   2    4    2    4\r\n"
    "   4    2    4    2\r\n"
    "Current scores: heur 204000, actual 32\r\n"
    "Move 0: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "Move 1: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "Move 2: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "Move 3: result 0.00: eval 0 moves. (0 Cache hits)in # ms\r\n"
    "No move changes the Board\r\n";

// The rating comes in as text, not as a number, so that the tests pin the very digits the program
// writes, such as "9.99999997e-07". The "#" matches what mask_json_milliseconds leaves in place of
// the time.
std::string json_rating(const char* move, const char* rating, int tried, int hits) {
    return std::string("{\"move\":\"") + move + "\",\"rating\":" + rating +
           ",\"moves_tried\":" + std::to_string(tried) + ",\"cache_hits\":" + std::to_string(hits) +
           ",\"ms\":#}";
}

// The same analysis as opening_text, as one line. The ratings have up to nine significant digits
// where the text has two decimals: 491947.656 here is 491947.66 there.
// JsonGameHasOneObjectPerTurnAndTheResult cuts the first character and the last three off this
// string to reuse its fields, so it must keep starting with "{" and ending with "}\r\n".
const std::string opening_json =
    "{\"board\":\"0x10002\",\"heur\":543000,\"actual\":4,\"ratings\":[" +
    json_rating("up", "0", 0, 0) + "," + json_rating("down", "491947.656", 6088, 8962) + "," +
    json_rating("left", "0", 0, 0) + "," + json_rating("right", "496241.906", 5644, 8980) +
    "],\"best\":\"right\"}\r\n";

const std::string crowded_json =
    "{\"board\":\"0x3434434334343403\",\"heur\":199000,\"actual\":464,\"ratings\":[" +
    json_rating("up", "390205.969", 562812, 87186) + "," +
    json_rating("down", "345242.875", 1008040, 49827) + "," +
    json_rating("left", "9.99999997e-07", 8, 0) + "," +
    json_rating("right", "350942.312", 1094812, 73186) + "],\"best\":\"up\"}\r\n";

// With no move to choose, best is the JSON null, without quotes, and not a string.
const std::string stuck_json =
    "{\"board\":\"0x1212212112122121\",\"heur\":204000,\"actual\":32,\"ratings\":[" +
    json_rating("up", "0", 0, 0) + "," + json_rating("down", "0", 0, 0) + "," +
    json_rating("left", "0", 0, 0) + "," + json_rating("right", "0", 0, 0) + "],\"best\":null}\r\n";

// The ratings and counters are those that the search's own tests pin for these Boards.
TEST(CommandLine, AnalyseWritesTheRatingsAsTextOrJson) {
    // A Board can be given as hexadecimal or as 16 tile values, with commas, slashes or blanks
    // between them. The operand "-" reads Boards from standard input, one to a line, ended by LF,
    // by CR LF or by the end of the input. Text output puts an empty line between two Boards,
    // whereas JSON output has one line for each and nothing between them. Empty input is no error:
    // it gives empty output and exit code 0.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {{"analyse", "0x10002"}, "", opening_text},
        {{"analyse", "4,0,0,0/2,0,0,0/0,0,0,0/0,0,0,0"}, "", opening_text},
        {{"analyse", "4 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0", "0x3434434334343403", "0x1212212112122121"},
         "",
         opening_text + "\r\n" + crowded_text + "\r\n" + stuck_text},
        {{"analyse", "-"},
         "0x10002\r\n8 0 16 8 16 8 16 8 8 16 8 16 16 8 16 8\n",
         opening_text + "\r\n" + crowded_text},
        {{"analyse", "-"}, "", ""},
        {{"--json", "analyse", "0x10002", "0x3434434334343403", "0x1212212112122121"},
         "",
         opening_json + crowded_json + stuck_json},
        {{"analyse", "0x10002", "--json"}, "", opening_json},
        {{"analyse", "-", "--json", "--threads", "1"},
         "0x10002\n0x1212212112122121",
         opening_json + stuck_json},
    };
    // One loop serves both formats because both masks are applied to every output. The
    // milliseconds have to be masked, since they differ from run to run; the rest is compared byte
    // for byte, line ends included.
    for (const auto& c : cases) {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.exit_code, 0) << joined(c.args);
        EXPECT_EQ(r.err, "") << joined(c.args);
        EXPECT_EQ(mask_json_milliseconds(mask_milliseconds(r.out)), c.out) << joined(c.args);
    }
}

TEST(CommandLine, HelpAndVersion) {
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The std::string is needed for the first "+", as two string literals cannot be added.
    EXPECT_EQ(version.out, std::string("tilemind ") + TILEMIND_VERSION + "\r\n");
    EXPECT_EQ(version.err, "");

    // Both spellings go through the same checks. The help is searched for its options and commands
    // instead of being compared whole, so its wording can change without breaking this test.
    for (const char* flag : {"-h", "--help"}) {
        const RunResult help = run({flag});
        EXPECT_EQ(help.exit_code, 0) << flag;
        EXPECT_EQ(help.err, "") << flag;
        EXPECT_TRUE(help.out.ends_with("\r\n")) << help.out;
        for (const char* text :
             {"Usage: tilemind [OPTIONS] [SUBCOMMAND]\r\n", "--seed N", "--turns N", "--threads N",
              "--no-wait", "--json", "--chart FILE", "--version", "analyse", "games"}) {
            EXPECT_NE(help.out.find(text), std::string::npos) << flag << ": " << text;
        }
        // An empty line ended by CR LF leaves "\n\r\n" in the text, so two LFs in a row can come
        // only from an empty line ended by LF alone.
        EXPECT_EQ(help.out.find("\n\n"), std::string::npos) << "every line ends with CR LF";
    }
    const RunResult analyse_help = run({"analyse", "--help"});
    EXPECT_EQ(analyse_help.exit_code, 0);
    EXPECT_NE(analyse_help.out.find("Usage: tilemind analyse [OPTIONS] [BOARD...]"),
              std::string::npos)
        << analyse_help.out;
    // The command's own help has to show an example of a Board in the notation with commas and
    // slashes.
    EXPECT_NE(analyse_help.out.find("2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0"), std::string::npos);
    const RunResult games_help = run({"games", "--help"});
    EXPECT_EQ(games_help.exit_code, 0);
    EXPECT_NE(games_help.out.find("Usage: tilemind games [OPTIONS] [N]"), std::string::npos)
        << games_help.out;
}

// Nothing runs: one line on standard error, nothing on standard output, exit code 2.
TEST(CommandLine, BadUsageIsOneLineOnStandardErrorAndExitCodeTwo) {
    const std::string see = " (see tilemind --help)";
    const std::string not_tile = " is not a tile value: 0 or a power of two from 2 to 32768";
    // Two kinds of bad number are told apart. Decimal digits, with or without a minus, are a
    // number and can only be out of range, even with 23 digits, which no 64-bit integer holds;
    // "abc", "0x10", " 1" and "1.5" are not numbers at all. The rows at 4294967296, 2147483648, 0,
    // 1025 and 1000001 lie one step outside the limits. Two games from seed 4294967295 would need
    // the seeds 4294967295 and 4294967296, the second of which is too large.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--frob"}, "unknown option '--frob'" + see},
        {{"-x"}, "unknown option '-x'" + see},
        {{"--turns", "3", "--frob"}, "unknown option '--frob'" + see},
        {{"analyse", "0x10002", "--frob"}, "unknown option '--frob'" + see},
        {{"frob"}, "unexpected argument 'frob'" + see},
        {{"--seed"}, "--seed needs a value N"},
        {{"--seed="}, "--seed needs a value N"},
        {{"--turns"}, "--turns needs a value N"},
        {{"--threads"}, "--threads needs a value N"},
        {{"--seed", "abc"}, "--seed: 'abc' is not a number (0 to 4294967295)"},
        {{"--seed", "0x10"}, "--seed: '0x10' is not a number (0 to 4294967295)"},
        {{"--seed", " 1"}, "--seed: ' 1' is not a number (0 to 4294967295)"},
        {{"--turns", "1.5"}, "--turns: '1.5' is not a number (0 to 2147483647)"},
        {{"--threads", "two"}, "--threads: 'two' is not a number (1 to 1024)"},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is out of range (0 to 4294967295)"},
        {{"--seed", "-1"}, "--seed: '-1' is out of range (0 to 4294967295)"},
        {{"--seed", "99999999999999999999999"},
         "--seed: '99999999999999999999999' is out of range (0 to 4294967295)"},
        {{"--turns", "2147483648"}, "--turns: '2147483648' is out of range (0 to 2147483647)"},
        {{"--threads", "0"}, "--threads: '0' is out of range (1 to 1024)"},
        {{"--threads", "1025"}, "--threads: '1025' is out of range (1 to 1024)"},
        {{"--seed", "1", "--seed", "2"}, "--seed is given different values: '1' and '2'"},
        {{"analyse"}, "analyse: no Board given (see tilemind analyse --help)"},
        {{"analyse", "0x10002", "--seed", "1"}, "--seed is an option of the game, not of analyse"},
        {{"--turns", "1", "analyse", "0x10002"},
         "--turns is an option of the game, not of analyse"},
        {{"--no-wait", "analyse", "0x10002"}, "--no-wait is an option of the game, not of analyse"},
        {{"analyse", "3,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0"},
         "analyse: Board '3,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0': '3'" + not_tile},
        {{"analyse", "65536 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
         "analyse: Board '65536 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0': '65536'" + not_tile},
        {{"analyse", "2,0,0,0/4,0,0,0/0,0,0,0"},
         "analyse: Board '2,0,0,0/4,0,0,0/0,0,0,0': 12 cells, a Board has 16"},
        {{"analyse", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
         "analyse: Board '0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,...': 23 cells, a Board has 16"},
        {{"analyse", "0x12345678901234567"},
         "analyse: Board '0x12345678901234567': 17 hexadecimal digits, a Board has at most 16"},
        {{"--chart"}, "--chart needs a value FILE"},
        {{"--chart="}, "--chart needs a value FILE"},
        {{"--chart", "a.svg", "--chart", "b.svg"},
         "--chart is given different values: 'a.svg' and 'b.svg'"},
        {{"analyse", "0x10002", "--chart", "a.svg"},
         "--chart is an option of the game, not of analyse"},
        {{"games"}, "games: no number of games given (see tilemind games --help)"},
        {{"games", "0"}, "games: '0' is out of range (1 to 1000000)"},
        {{"games", "1000001"}, "games: '1000001' is out of range (1 to 1000000)"},
        {{"games", "-3"}, "games: '-3' is out of range (1 to 1000000)"},
        {{"games", "ten"}, "games: 'ten' is not a number (1 to 1000000)"},
        {{"games", "2", "3"}, "unexpected argument '3'" + see},
        {{"games", "2", "--frob"}, "unknown option '--frob'" + see},
        {{"games", "2", "--seed", "4294967295"},
         "games: the seeds 4294967295 to 4294967296 go past 4294967295"},
        {{"games", "2", "--threads", "0"}, "--threads: '0' is out of range (1 to 1024)"},
        {{"games", "2", "--turns", "x"}, "--turns: 'x' is not a number (0 to 2147483647)"},
        {{"games", "2", "--no-wait"}, "--no-wait is an option of the game, not of games"},
        {{"--chart", "a.svg", "games", "2"}, "--chart is an option of the game, not of games"},
        // A bad Board among good ones: none of them is rated.
        {{"analyse", "0x10002", "0x1g"}, "analyse: Board '0x1g': 'g' is not a hexadecimal digit"},
    };
    // Each case must fail before anything is written or played. The loop runs a copy of the
    // arguments with safeguards added, while the failure messages show the case as it stands in
    // the table.
    for (const auto& c : cases) {
        // A value taken by mistake starts a game, or games, which would run for minutes: the
        // game is stopped at its first byte, and games are cut at one turn, so that such a case
        // fails at once instead of timing out.
        std::vector<std::string> args = c.args;
        // A case that gives --turns itself is left alone: a second, different value would be an
        // error of its own and hide the one expected. The addition goes at the end, after the
        // argument that is at fault.
        if (std::ranges::find(args, "games") != args.end() &&
            std::ranges::find(args, "--turns") == args.end()) {
            args.insert(args.end(), {"--turns", "1"});
        }
        RunOptions o = with_args(args);
        // A passing case writes nothing to standard output, so this limit affects only a case that
        // fails.
        o.stdout_limit = 1;
        const RunResult r = run_process(TILEMIND_BINARY, o);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        // Comparing the whole of standard error also proves that the report is a single line. It
        // ends with LF alone, unlike the lines on standard output, which end with CR LF.
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
}

// Whatever of the user's an error quotes, from a Board, an option's value, an unknown option or
// argument, or a line of standard input: escaped, so that a terminal shows it as it is, and cut,
// so that the line stays short.
TEST(CommandLine, ErrorsQuoteTheUsersTextEscapedAndCut) {
    const std::string see = " (see tilemind --help)";
    const std::string not_tile = " is not a tile value: 0 or a power of two from 2 to 32768";
    // Far longer than a quote may be: the error must show its start, not 100001 digits.
    const std::string long_number(100001, '9');
    // A quote keeps 40 characters and then adds "...". What stands before the digits counts too,
    // so "-" leaves room for 39 nines and "--" for 38.
    const std::string forty_nines = "'" + std::string(40, '9') + "...'";
    // The expected texts are raw strings, so '\x1b' in them is four printed characters and not the
    // control byte. A complete UTF-8 sequence, such as C3 A9 within a Board, is shown unchanged,
    // but its first byte quoted alone is escaped, as is a stray 9B. The two flags that take no
    // value do not quote what they were given.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{"analyse", "-"},
         "\033]0;X\007\n",
         R"(analyse: standard input line 1: '\x1b]0;X\x07')" + not_tile},
        {{"analyse", "2\n0"}, "", R"(analyse: Board '2\x0a0': '2\x0a0')" + not_tile},
        {{"analyse", "0x1\033"},
         "",
         R"(analyse: Board '0x1\x1b': '\x1b' is not a hexadecimal digit)"},
        {{"analyse", "0x\xc3\xa9"},
         "",
         R"(analyse: Board '0x)"
         "\xc3\xa9"
         R"(': '\xc3' is not a hexadecimal digit)"},
        {{"--seed", "1\n2"}, "", R"(--seed: '1\x0a2' is not a number (0 to 4294967295))"},
        {{"--seed", long_number},
         "",
         "--seed: " + forty_nines + " is out of range (0 to 4294967295)"},
        {{"--turns", "-" + long_number},
         "",
         "--turns: '-" + std::string(39, '9') + "...' is out of range (0 to 2147483647)"},
        {{"games", long_number}, "", "games: " + forty_nines + " is out of range (1 to 1000000)"},
        {{"--frob\033[2J"}, "", R"(unknown option '--frob\x1b[2J')" + see},
        {{"--" + long_number}, "", "unknown option '--" + std::string(38, '9') + "...'" + see},
        {{"frob\r"}, "", R"(unexpected argument 'frob\x0d')" + see},
        {{"games", "2", "\x9b"}, "", R"(unexpected argument '\x9b')" + see},
        {{"--json=\033", "--turns", "0"}, "", "--json takes no value"},
        {{"--no-wait=1", "--turns", "0"}, "", "--no-wait takes no value"},
    };
    // The messages name the expected error and not the arguments, since those hold control
    // characters and, in some cases, 100001 digits.
    for (const auto& c : cases) {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.exit_code, 2) << c.err;
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n");
        EXPECT_EQ(r.out, "") << c.err;
    }
}

// The parser gives an option the next argument, whatever it is: an option is never taken for
// the value of the option before it, which was given none.
TEST(CommandLine, AnOptionIsNeverTheValueOfTheOneBeforeIt) {
    // The rows about --chart and the first one about --turns also ask for 0 turns and no wait, so
    // a value taken by mistake ends in a quick exit and a plain failure. "--" after an option is
    // not quoted as a wrong value, because it ends the options: the option simply has none. A
    // value joined with "=" follows the same rule, so "--chart=-x" is refused as well. "-" is no
    // file name for a chart, although analyse takes it for standard input.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--chart", "--json", "--turns", "0", "--no-wait"},
         "--chart needs a value FILE, not '--json'"},
        {{"--turns", "0", "--no-wait", "--chart", "-x"}, "--chart needs a value FILE, not '-x'"},
        {{"--chart=-x", "--turns", "0", "--no-wait"}, "--chart needs a value FILE, not '-x'"},
        {{"--chart", "-", "--turns", "0", "--no-wait"}, "--chart needs a value FILE, not '-'"},
        {{"--chart", "--", "--turns", "0", "--no-wait"}, "--chart needs a value FILE"},
        {{"--seed", "--turns", "5"}, "--seed needs a value N, not '--turns'"},
        {{"--seed", "--", "5"}, "--seed needs a value N"},
        {{"--turns", "--no-wait"}, "--turns needs a value N, not '--no-wait'"},
        {{"--turns", "-x"}, "--turns needs a value N, not '-x'"},
        {{"analyse", "0x10002", "--threads", "--json"}, "--threads needs a value N, not '--json'"},
        {{"games", "2", "--seed", "--turns", "1"}, "--seed needs a value N, not '--turns'"},
        // A negative number is a number, out of range.
        {{"--turns", "-5"}, "--turns: '-5' is out of range (0 to 2147483647)"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
    // If --chart did take one of these for its value, a file of that name would appear in the
    // working directory.
    for (const char* taken : {"--json", "-x", "-", "--"}) {
        EXPECT_FALSE(std::filesystem::exists(taken)) << "a chart was written to " << taken;
        // Does nothing when there is no such file, which is the passing case. After a failure it
        // clears the file away, so that the next run does not fail because of a leftover.
        std::filesystem::remove(taken);
    }
}

// "--" ends the options: what follows is the command's operands, whatever they look like.
TEST(CommandLine, DoubleDashEndsTheOptions) {
    // "--" changes how options are read, not what operands mean: "-" after it still stands for
    // standard input. A "--" with nothing after it is accepted as long as the operands came
    // earlier.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } good[] = {
        {{"analyse", "--", "0x10002"}, "", opening_text},
        {{"analyse", "0x10002", "--", "-"},
         "0x1212212112122121\n",
         opening_text + "\r\n" + stuck_text},
        {{"--json", "analyse", "--", "-"}, "", ""},
        {{"analyse", "--json", "-", "--"}, "0x10002\n", opening_json},
    };
    for (const auto& c : good) {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.exit_code, 0) << joined(c.args) << r.err;
        EXPECT_EQ(mask_json_milliseconds(mask_milliseconds(r.out)), c.out) << joined(c.args);
    }
    // The "1" after "--" is the number of games. Without --seed that one game has seed 1, as its
    // JSON line shows. Only the start of the line is compared.
    const RunResult one_game = run({"games", "--turns", "1", "--json", "--", "1"});
    EXPECT_EQ(one_game.exit_code, 0) << one_game.err;
    EXPECT_TRUE(one_game.out.starts_with("{\"seed\":1,\"score\":4,\"highest_tile\":4,\"turns\":1,"))
        << one_game.out;
    // For the game, which has no operands, a closing "--" must make no difference: the output
    // equals that of the same run without it.
    const RunResult game = run({"--turns", "0", "--no-wait", "--"});
    EXPECT_EQ(game.exit_code, 0) << game.err;
    EXPECT_EQ(game.out, run({"--turns", "0", "--no-wait"}).out);

    const std::string see = " (see tilemind --help)";
    // After "--" even the name of a command is just an operand, and the game accepts none, so
    // "analyse" is unexpected there. Within analyse the operands are Boards, so "--json" is read
    // as one and fails on its first cell. When several operands are too many, the error names the
    // first of them.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } bad[] = {
        {{"--", "--turns", "0"}, "unexpected argument '--turns'" + see},
        {{"--turns", "0", "--no-wait", "--", "--"}, "unexpected argument '--'" + see},
        {{"--", "analyse", "0x10002"}, "unexpected argument 'analyse'" + see},
        {{"analyse", "--", "0x10002", "--json"},
         "analyse: Board '--json': '--json' is not a tile value: 0 or a power of two from 2 to "
         "32768"},
        {{"analyse", "--"}, "analyse: no Board given (see tilemind analyse --help)"},
        {{"games", "--"}, "games: no number of games given (see tilemind games --help)"},
        {{"games", "--", "2", "3"}, "unexpected argument '3'" + see},
        {{"games", "2", "--", "--turns", "1"}, "unexpected argument '--turns'" + see},
    };
    for (const auto& c : bad) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
}

// An option given again must say the same again, a flag as well as an option with a value,
// wherever it is given: then it is as if given once.
TEST(CommandLine, AnOptionGivenAgainMustSayTheSame) {
    // Each pair holds a command line with a repeated option and the same one without the
    // repetition. The repetitions cover "--seed 3" against "--seed=3", neighbouring and separated
    // places, and one before the command with one after it.
    const struct {
        std::vector<std::string> again, once;
    } same[] = {
        {{"--json", "--json", "--turns", "1", "--no-wait"},
         {"--json", "--turns", "1", "--no-wait"}},
        {{"--no-wait", "--turns", "0", "--no-wait"}, {"--turns", "0", "--no-wait"}},
        {{"--seed", "3", "--turns", "1", "--no-wait", "--seed=3"},
         {"--seed", "3", "--turns", "1", "--no-wait"}},
        {{"--turns", "0", "--turns", "0", "--no-wait"}, {"--turns", "0", "--no-wait"}},
        {{"analyse", "0x10002", "--json", "--json"}, {"analyse", "0x10002", "--json"}},
        {{"--json", "analyse", "0x10002", "--json"}, {"analyse", "0x10002", "--json"}},
        {{"--threads", "1", "analyse", "0x10002", "--threads", "1"},
         {"--threads", "1", "analyse", "0x10002"}},
    };
    // The two runs are compared with each other, not with a fixed text, so these rows need no
    // expected output. Both are masked, as their times differ.
    for (const auto& c : same) {
        const RunResult r = run(c.again);
        EXPECT_EQ(r.exit_code, 0) << joined(c.again) << r.err;
        EXPECT_EQ(mask_json_milliseconds(mask_milliseconds(r.out)),
                  mask_json_milliseconds(mask_milliseconds(run(c.once).out)))
            << joined(c.again);
    }

    // Values are compared as text and not as numbers: "1" and "01" are different although both
    // mean seed 1. The error quotes the first value and the first one that differs from it, so 1,
    // 1, 2 reports '1' and '2'. A value before the command and one after it are held against each
    // other too.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } different[] = {
        {{"--seed", "1", "--seed", "2"}, "--seed is given different values: '1' and '2'"},
        {{"--seed", "1", "--seed", "1", "--seed", "2"},
         "--seed is given different values: '1' and '2'"},
        {{"--seed", "1", "--seed", "01"}, "--seed is given different values: '1' and '01'"},
        {{"--turns", "1", "--turns=2"}, "--turns is given different values: '1' and '2'"},
        {{"--threads", "1", "analyse", "0x10002", "--threads", "2"},
         "--threads is given different values: '1' and '2'"},
        {{"--seed", "3", "games", "1", "--seed", "4"},
         "--seed is given different values: '3' and '4'"},
        {{"--chart", "a.svg", "--turns", "0", "--chart", "b.svg"},
         "--chart is given different values: 'a.svg' and 'b.svg'"},
    };
    for (const auto& c : different) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
}

// A bad line of standard input ends the run, after the Boards before it.
TEST(CommandLine, BadLineOfStandardInputEndsAnalyseAfterTheBoardsBeforeIt) {
    // In the first two rows the line after the bad one holds a good Board, which must not be
    // rated. A line is limited to 4096 bytes whatever is in it, so 4097 blanks are too long
    // although a shorter blank line would be skipped. The limit also holds for a last line without
    // a line end, as in the row of 5000 zeros.
    const struct {
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {"0x10002\n2 0 0\n0x2\n", opening_text, "line 2: 3 cells, a Board has 16"},
        {"0x10002\r\n" + std::string(4097, ' ') + "\n0x2\n", opening_text,
         "line 2: longer than 4096 bytes"},
        {std::string(5000, '0'), "", "line 1: longer than 4096 bytes"},
        {"0x10002\n0x10002\n0x10000000000000000\n", opening_text + "\r\n" + opening_text,
         "line 3: 17 hexadecimal digits, a Board has at most 16"},
    };
    // The exit code is 2 even when Boards were rated before the error. Their output must be
    // complete, and no separating empty line may follow the last of them.
    for (const auto& c : cases) {
        const RunResult r = run({"analyse", "-"}, c.input);
        EXPECT_EQ(r.exit_code, 2) << c.err;
        EXPECT_EQ(r.err, "tilemind: analyse: standard input " + c.err + "\n");
        EXPECT_EQ(mask_milliseconds(r.out), c.out) << c.err;
    }
    // A line of exactly 4096 bytes is a line like any other.
    const RunResult full = run({"analyse", "-"}, "0x10002" + std::string(4089, ' ') + "\r\n");
    // The 7 characters of "0x10002" and 4089 blanks make 4096. The CR LF after them does not count
    // towards the limit.
    EXPECT_EQ(full.exit_code, 0) << full.err;
    EXPECT_EQ(mask_milliseconds(full.out), opening_text);
}

// Blank lines, and a byte-order mark at the start, are skipped; an error still names the line
// of the input where it is.
TEST(CommandLine, AnalyseSkipsBlankLinesAndAByteOrderMarkAtTheStart) {
    // The three bytes that encode U+FEFF in UTF-8.
    const std::string bom = "\xEF\xBB\xBF";
    // Blank means empty or made of blanks, tabs and a CR. The empty line between two results comes
    // from the output's own format, so it appears once however many blank lines separate the
    // Boards in the input. Input with nothing but blank lines or a byte-order mark counts as
    // empty: no output, exit code 0.
    const struct {
        std::string input;
        std::string out;
    } good[] = {
        {"\n0x10002\n", opening_text},
        {bom + "0x10002\r\n", opening_text},
        {bom + "\n \t \r\n\t\n0x10002\n\n", opening_text},
        {"0x10002\n\n  \n0x1212212112122121\n\n", opening_text + "\r\n" + stuck_text},
        {" \t\n\r\n", ""},
        {bom, ""},
    };
    for (const auto& c : good) {
        const RunResult r = run({"analyse", "-"}, c.input);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(mask_milliseconds(r.out), c.out);
    }
    const struct {
        std::string input;
        std::string out;
        std::string err;
    } bad[] = {
        {"\n\n2 0 0\n", "", "line 3: 3 cells, a Board has 16"},
        {bom + "\n0x10002\n \t\n0x1g\n", opening_text, "line 4: 'g' is not a hexadecimal digit"},
        // Only the input's start may hold a byte-order mark.
        {"0x10002\n" + bom + "0x2\n", opening_text,
         "line 2: '" + bom + "0x2' is not a tile value: 0 or a power of two from 2 to 32768"},
        {bom + bom + "0x2\n", "",
         "line 1: '" + bom + "0x2' is not a tile value: 0 or a power of two from 2 to 32768"},
    };
    for (const auto& c : bad) {
        const RunResult r = run({"analyse", "-"}, c.input);
        EXPECT_EQ(r.exit_code, 2) << c.err;
        EXPECT_EQ(r.err, "tilemind: analyse: standard input " + c.err + "\n");
        EXPECT_EQ(mask_milliseconds(r.out), c.out) << c.err;
    }
}

// The game's trace, cut at the turn line after `turns` moves, milliseconds masked.
std::string trace_of(std::vector<std::string> args) {
    // These checks are EXPECT and not ASSERT because googletest allows ASSERT only in functions
    // that return void. After a failure the caller therefore still gets whatever was written.
    const RunResult r = run(std::move(args));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return mask_json_milliseconds(mask_milliseconds(r.out));
}

// A seed fixes the whole trace: the same seed repeats it, while a neighbouring seed and the
// largest one give others. Four turns are enough to tell them apart.
TEST(CommandLine, EverySeedIsOneGame) {
    const std::string a = trace_of({"--seed", "12345", "--turns", "4", "--no-wait"});
    EXPECT_EQ(trace_of({"--seed", "12345", "--turns", "4", "--no-wait"}), a);
    EXPECT_NE(trace_of({"--seed", "12346", "--turns", "4", "--no-wait"}), a);
    EXPECT_NE(trace_of({"--seed", "4294967295", "--turns", "4", "--no-wait"}), a);
    EXPECT_TRUE(a.starts_with("Move 1 , current score=")) << a;

    // Seed 0 is the standard game: the same turns as without any argument.
    const std::string seed0 = trace_of({"--seed", "0", "--turns", "3", "--no-wait"});
    // Without arguments the game has no turn limit, so the run is cut by the size of its output
    // instead. Its exit code is not checked for that reason.
    RunOptions plain = with_args({});
    plain.stdin_file = "/dev/null";
    plain.stdout_limit = 8192;
    const std::string standard = mask_milliseconds(run_process(TILEMIND_BINARY, plain).out);
    // Only the first three turns can be compared: from here on the unlimited game goes on with
    // turn 4, whereas the other prints its final grid and stop line. The text is masked before the
    // search, so the position found holds for both strings. If 8192 bytes did not reach turn 4,
    // the ASSERT below would report it.
    const std::size_t cut = standard.find("Move 4 ,");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(seed0.substr(0, cut), standard.substr(0, cut));
}

TEST(CommandLine, TurnsStopTheGameWithTheFinalGridAndAStopLine) {
    // Three turns are played and a fourth is not even announced. The final grid has two 4s, worth
    // 4 each, and two 2s, worth nothing, which gives the score 8; the rank 2 is the exponent of
    // the highest tile, 4.
    const std::string t = trace_of({"--turns", "3", "--no-wait"});
    EXPECT_NE(t.find("Move 3 , current score="), std::string::npos);
    EXPECT_EQ(t.find("Move 4 ,"), std::string::npos);
    EXPECT_TRUE(
        t.ends_with("\r\n\r\n"
                    "   4    0    0    2\r\n"
                    "   4    0    0    0\r\n"
                    "   2    0    0    0\r\n"
                    "   0    0    0    0\r\n"
                    "Stopped after 3 turns. Your score is 8. The hightest rank you "
                    "achieved was 2.\r\n"))
        << t;
    // Zero is a real limit and does not mean "no limit": the starting grid and the stop line are
    // printed and no move is made. The grid is the Board 0x10002 of opening_text.
    EXPECT_EQ(trace_of({"--turns", "0", "--no-wait"}),
              "   4    0    0    0\r\n"
              "   2    0    0    0\r\n"
              "   0    0    0    0\r\n"
              "   0    0    0    0\r\n"
              "Stopped after 0 turns. Your score is 4. The hightest rank you achieved was 2.\r\n");
}

// The number of threads may change how long a search takes but nothing that is written, in either
// format, over 25 turns.
TEST(CommandLine, OneThreadWritesTheSameTraceAsTheDefault) {
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        // A copy, because the list's elements are const and the arguments grow here.
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--turns", "25", "--no-wait"});
        const std::string by_default = trace_of(args);
        args.insert(args.end(), {"--threads", "1"});
        EXPECT_EQ(trace_of(args), by_default) << joined(args);
        // The last argument is the value of --threads, so this turns "1" into "3" and leaves the
        // rest alone.
        args.back() = "3";
        EXPECT_EQ(trace_of(args), by_default) << joined(args);
    }
}

TEST(CommandLine, JsonGameHasOneObjectPerTurnAndTheResult) {
    const std::string t = trace_of({"--json", "--seed", "0", "--turns", "2", "--no-wait"});
    // TILEMIND_VERSION is a string literal, so it joins its neighbours here without any "+".
    const std::string start = "{\"record\":\"tilemind\",\"version\":\"" TILEMIND_VERSION "\",";
    ASSERT_TRUE(t.starts_with(start)) << t;
    EXPECT_NE(t.find(",\"seed\":0}\r\n"), std::string::npos) << t;
    // The first turn's line embeds the analysis of the starting Board. Taking size() - 4
    // characters from position 1 drops the opening "{" and the closing "}\r\n", which leaves the
    // bare fields to put between those of the turn.
    const std::string first = "{\"turn\":1,\"score\":4,\"penalty\":0," +
                              opening_json.substr(1, opening_json.size() - 4) +
                              ",\"move\":\"right\",\"by\":\"engine\"}\r\n";
    // The first line describes the game and ends with its seed; the turns start after its CR LF.
    const std::size_t turn_one = t.find("\r\n") + 2;
    ASSERT_EQ(t.substr(turn_one, first.size()), first) << t;
    const std::string rest = t.substr(turn_one + first.size());
    EXPECT_TRUE(rest.starts_with("{\"turn\":2,\"score\":4,\"penalty\":0,\"board\":")) << rest;
    // The result counts the turns played and gives the final Board. The digits of 0x100011002,
    // from the lowest, are 2 0 0 1, then 1 0 0 0, then 1: the rows are 4 0 0 2, 2 0 0 0 and 2 0 0
    // 0. As in the text, the highest rank is an exponent, so 2 stands for the tile 4.
    EXPECT_TRUE(
        rest.ends_with("\r\n{\"result\":\"stopped\",\"turns\":2,\"score\":4,"
                       "\"highest_rank\":2,\"board\":\"0x100011002\"}\r\n"))
        << rest;
}

// Standard input a directory: a read of it fails, so a run that reads it ends in exit code 1.
TEST(CommandLine, NoWaitReadsNothingAfterTheGame) {
    // Without --no-wait the program reads standard input once the game is over. This run shows
    // that the directory really makes such a read fail; otherwise the success of the next run
    // would prove nothing.
    RunOptions waits = with_args({"--turns", "0"});
    waits.stdin_file = "/";
    const RunResult read = run_process(TILEMIND_BINARY, waits);
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_NE(read.err.find("I/O error"), std::string::npos) << read.err;

    RunOptions no_wait = with_args({"--turns", "0", "--no-wait"});
    no_wait.stdin_file = "/";
    const RunResult none = run_process(TILEMIND_BINARY, no_wait);
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(none.err, "");
    // The failed read comes after the game's text has been written, so both runs leave the same
    // standard output and the wait adds nothing to it.
    EXPECT_EQ(none.out, read.out);

    // analyse of given Boards reads nothing either.
    RunOptions analyse = with_args({"analyse", "0x10002"});
    analyse.stdin_file = "/";
    EXPECT_EQ(run_process(TILEMIND_BINARY, analyse).exit_code, 0);
}

// A failed write ends every mode with the error report and exit code 1.
TEST(CommandLine, AWriteFailureIsAnUnhandledErrorInEveryMode) {
    // One command line for each kind of output: the help, the version, and analyse and the game,
    // both as text and as JSON. The games are limited to one turn and do not wait.
    const std::vector<std::string> modes[] = {
        {"--help"},
        {"--version"},
        {"analyse", "0x10002"},
        {"--json", "analyse", "0x10002"},
        {"--json", "--turns", "1", "--no-wait"},
        {"--turns", "1", "--no-wait"},
    };
    for (const auto& args : modes) {
        RunOptions o = with_args(args);
        // Every write to this device fails with "no space left on device".
        o.stdout_file = "/dev/full";
        const RunResult r = run_process(TILEMIND_BINARY, o);
        EXPECT_EQ(r.exit_code, 1) << joined(args);
        // What follows "at " is not compared; the start and the end of the report are fixed. The
        // last line names the cause, so the error must keep its reason on the way up from the
        // failed write.
        EXPECT_TRUE(r.err.starts_with("Exception IOError in module tilemind at ")) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nDisk full.\n")) << joined(args) << r.err;
    }
}

}  // namespace
