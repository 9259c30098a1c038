// The search's settings: --depth and --min-probability as a person gives them, ratings pinned at
// other settings, the search against the literal search there, and records of other settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/crew_rating.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/reference_search.h"
#include "search/search.h"
#include "search/settings.h"
#include "subprocess.h"
#include "temp_folder.h"
#include "trace.h"

namespace {

// Runs the built program as a child process and hands back its exit code, output and errors. Its
// input is empty, and the locale is fixed so that decimal points in the expected texts do not
// depend on the machine.
RunResult run(std::vector<std::string> args) {
    RunOptions o;
    o.args = std::move(args);
    o.stdin_file = "/dev/null";
    o.set_env = {{"LC_ALL", "C"}};
    // LC_ALL outranks both of these, so numbers are read and written in the C locale whatever the
    // tester's own environment holds.
    o.unset_env = {"LC_NUMERIC", "LANG"};
    // A value taken by mistake would start a game: it fails at its first byte instead.
    o.stdout_limit = 1 << 20;
    return run_process(TILEMIND_BINARY, o);
}

// Puts quotes around every argument, so a failure message shows an empty value as '' and keeps a
// leading space visible, as in ' 0.001'.
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += " '" + a + "'";
    return s;
}

TEST(SearchSettingsUsage, BadValuesAreOneLineAndExitCodeTwo) {
    // Only the range: the cases put "is not a number" or "is out of range" before it. The two
    // texts for the probability below hold the whole verdict instead.
    const std::string depth_range = " (2 to 10)";
    const std::string p_range = " is out of range (0.000001 to 1)";
    // A sign is not part of the accepted form, so -0.001 gets this text and not the range one,
    // while --depth reads -6 as a number and finds it out of range.
    const std::string p_not = " is not a decimal number (0.000001 to 1)";
    // The values sit at the edges of each rule. 1.00000001 would round to exactly 1 as a float, so
    // refusing it takes a check finer than float. 1e-60 and 1e60 do not fit a float either, yet
    // must be reported as out of range, not as malformed.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--depth"}, "--depth needs a value N"},
        {{"--depth", "--json"}, "--depth needs a value N, not '--json'"},
        {{"--depth", "1"}, "--depth: '1' is out of range" + depth_range},
        {{"--depth", "11"}, "--depth: '11' is out of range" + depth_range},
        {{"--depth", "0"}, "--depth: '0' is out of range" + depth_range},
        {{"--depth", "-6"}, "--depth: '-6' is out of range" + depth_range},
        {{"--depth", "6.0"}, "--depth: '6.0' is not a number" + depth_range},
        {{"--depth", "6", "--depth", "7"}, "--depth is given different values: '6' and '7'"},
        {{"--min-probability"}, "--min-probability needs a value P"},
        {{"--min-probability", "--json"}, "--min-probability needs a value P, not '--json'"},
        {{"--min-probability", "0"}, "--min-probability: '0'" + p_range},
        {{"--min-probability", "0.0"}, "--min-probability: '0.0'" + p_range},
        {{"--min-probability", "-0.001"}, "--min-probability: '-0.001'" + p_not},
        {{"--min-probability", "1.5"}, "--min-probability: '1.5'" + p_range},
        {{"--min-probability", "1.00000001"}, "--min-probability: '1.00000001'" + p_range},
        {{"--min-probability", "0.0000009"}, "--min-probability: '0.0000009'" + p_range},
        {{"--min-probability", "1e-60"}, "--min-probability: '1e-60'" + p_range},
        {{"--min-probability", "1e60"}, "--min-probability: '1e60'" + p_range},
        {{"--min-probability", "nan"}, "--min-probability: 'nan'" + p_not},
        {{"--min-probability", "inf"}, "--min-probability: 'inf'" + p_not},
        {{"--min-probability", "0x1p-10"}, "--min-probability: '0x1p-10'" + p_not},
        {{"--min-probability", "0,001"}, "--min-probability: '0,001'" + p_not},
        {{"--min-probability", "+0.001"}, "--min-probability: '+0.001'" + p_not},
        {{"--min-probability", " 0.001"}, "--min-probability: ' 0.001'" + p_not},
        {{"--min-probability", "."}, "--min-probability: '.'" + p_not},
        {{"--min-probability", "1e"}, "--min-probability: '1e'" + p_not},
        {{"--min-probability", "e-3"}, "--min-probability: 'e-3'" + p_not},
        {{"--min-probability", ""}, "--min-probability: ''" + p_not},
        {{"analyse", "0x10002", "--depth", "x"}, "--depth: 'x' is not a number" + depth_range},
        {{"games", "2", "--turns", "1", "--min-probability", "2"},
         "--min-probability: '2'" + p_range},
        {{"review", "game.jsonl", "--depth", "6"},
         "--depth is not an option of review: it rates with the record's settings"},
        {{"tally", "a.jsonl", "--min-probability", "0.001"},
         "--min-probability is not an option of tally: the records carry their settings"},
    };
    // A refused command line must leave standard output empty, so a caller that reads JSON from it
    // never receives part of a result.
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
}

// The figures of analyse at other settings, as the rounding rules give them (the literal
// search below agrees). The default's are pinned by the command line's and signature's tests.
TEST(SearchSettingsUsage, AnalyseRatesAtTheSettingsGiven) {
    // The board's own "heur" and "actual" do not depend on the settings, so each case shares these
    // openings and only the ratings after them change.
    const std::string opening = "{\"board\":\"0x10002\",\"heur\":543000,\"actual\":4,\"ratings\":[";
    const std::string crowded =
        "{\"board\":\"0x3434434334343403\",\"heur\":199000,\"actual\":464,\"ratings\":[";
    // The value is passed as text because its printed form is pinned too, such as 496918 with no
    // decimals. The # stands where the masked milliseconds will be.
    const auto rating = [](const char* move, const char* value, int tried, int hits) {
        return std::string("{\"move\":\"") + move + "\",\"rating\":" + value +
               ",\"moves_tried\":" + std::to_string(tried) +
               ",\"cache_hits\":" + std::to_string(hits) + ",\"ms\":#}";
    };
    // Neither up nor left can move anything on 0x10002, so both rate 0 with nothing tried,
    // whatever the settings.
    const std::string none = rating("up", "0", 0, 0);
    const std::string none_left = rating("left", "0", 0, 0);
    // Left closes the single gap in the crowded board's first row and leaves one empty cell. A 1
    // or a 2 placed there gives two full boards with no move left, so 2 x 4 = 8 moves are tried at
    // any depth. The value is the float nearest to 0.000001, in nine digits.
    const std::string stuck_left = rating("left", "9.99999997e-07", 8, 0);
    // Values and counters are pinned separately because they can part ways. For the opening,
    // depths 4 and 6 give the same ratings, but down takes 36260 moves at depth 4 against 6088 at
    // depth 6: the cache reaches two levels less than the depth, so the shallower search finds
    // fewer boards in it.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--depth", "4", "0x10002", "0x3434434334343403"},
         opening + none + "," + rating("down", "491947.656", 36260, 1419) + "," + none_left + "," +
             rating("right", "496241.906", 35792, 1443) + "],\"best\":\"right\"}\r\n" + crowded +
             rating("up", "387789.156", 204128, 92) + "," + rating("down", "324061.75", 66488, 36) +
             "," + stuck_left + "," + rating("right", "322425.906", 60460, 0) +
             "],\"best\":\"up\"}\r\n"},
        // The opening as at depth 8: its lines of play fall below the floor before depth 6.
        {{"--depth", "6", "0x10002", "0x3434434334343403"},
         opening + none + "," + rating("down", "491947.656", 6088, 8962) + "," + none_left + "," +
             rating("right", "496241.906", 5644, 8980) + "],\"best\":\"right\"}\r\n" + crowded +
             rating("up", "390148.719", 852312, 12696) + "," +
             rating("down", "343967.906", 615740, 4015) + "," + stuck_left + "," +
             rating("right", "350226.844", 1037808, 3500) + "],\"best\":\"up\"}\r\n"},
        {{"--min-probability", "0.001", "0x10002", "0x3434434334343403"},
         opening + none + "," + rating("down", "490445.219", 824, 465) + "," + none_left + "," +
             rating("right", "496918", 796, 489) + "],\"best\":\"right\"}\r\n" + crowded +
             rating("up", "382767.625", 27080, 5258) + "," +
             rating("down", "324584.219", 53356, 3922) + "," + stuck_left + "," +
             rating("right", "332817.438", 45572, 7900) + "],\"best\":\"up\"}\r\n"},
        // Depth 2: no level uses the cache.
        {{"--depth", "2", "0x3434434334343403"},
         crowded + rating("up", "339391.219", 792, 0) + "," + rating("down", "283414.656", 472, 0) +
             "," + stuck_left + "," + rating("right", "301345", 104, 0) + "],\"best\":\"up\"}\r\n"},
        {{"--depth", "10", "0x3434434334343403"},
         crowded + rating("up", "390205.969", 553600, 117473) + "," +
             rating("down", "345253.875", 1209332, 118170) + "," + stuck_left + "," +
             rating("right", "351071", 991212, 152748) + "],\"best\":\"up\"}\r\n"},
    };
    for (const auto& c : cases) {
        // The thread count may change only the time taken. Ratings, moves tried and cache hits
        // must be those of a single thread, so both runs are held to the same text.
        for (const char* threads : {"1", "4"}) {
            std::vector<std::string> args = {"analyse", "--json", "--threads", threads};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const RunResult r = run(args);
            EXPECT_EQ(r.exit_code, 0) << joined(args);
            EXPECT_EQ(r.err, "") << joined(args);
            EXPECT_EQ(mask_json_milliseconds(r.out), c.out) << joined(args);
        }
    }
}

// For tests that search inside this process. Unlike the tests that start the program, they must
// prepare the floating-point state and the tables themselves, and they share the settings in force
// with every other test in the process.
class SearchAtOtherSettings : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
    // Settings put in force by one test would otherwise stay for the tests that run after it in
    // the same process.
    void TearDown() override { set_search_settings(default_search_settings); }
};

// These run from the smallest depth to the largest, with loose and tight floors. A board whose
// probability equals the floor is still expanded, so the floor of 1 turns every board reached with
// less than certainty into a leaf, which stops the search long before depth 5.
const SearchSettings other_settings[] = {
    search_settings_for(2, 0.0001f),  search_settings_for(3, 0.0001f),
    search_settings_for(4, 0.01f),    search_settings_for(6, 0.0001f),
    search_settings_for(7, 0.001f),   search_settings_for(8, 0.001f),
    search_settings_for(10, 0.0001f), search_settings_for(5, 1.0f),
};

// Boards of the game at several stages, crowded and open.
const Board game_boards[] = {0x10002, 0x107000810373369, 0x10000110447b, 0x211b123500440009,
                             0x3434434334343403};

// The search with its memo carried from rating to rating, as the program's searchers do, gives
// the literal search's figures at every setting.
TEST_F(SearchAtOtherSettings, SearchMatchesTheLiteralSearch) {
    for (const SearchSettings& settings : other_settings) {
        // One memo serves the 20 ratings of a setting, five boards by four moves, and a new one
        // starts with the next setting. Entries left by earlier ratings must not change a later
        // figure.
        SearchMemo memo;
        for (const Board board : game_boards) {
            for (MoveCode move = 0; move < 4; ++move) {
                std::unordered_map<Board, float> literal_cache;
                ReferenceState literal{literal_cache};
                literal.settings = settings;
                const float expected = reference_rate_move(literal, move, board);
                // The score cache, unlike the memo, starts empty for each rating. Scores left from
                // another move would add cache hits and lower the moves tried, and the literal
                // search starts with an empty cache as well.
                ScoreCache cache;
                SearchState s{cache};
                s.settings = settings;
                s.memo = &memo;
                const float v = rate_move(s, move, board);
                const std::string where = "depth " + std::to_string(settings.depth) + " floor " +
                                          std::to_string(settings.min_probability) + " board " +
                                          std::to_string(board) + " move " + std::to_string(move);
                // Comparing bits catches a difference in the last place and tells 0 from -0, which
                // a comparison of the float values would let through.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(expected))
                    << where;
                EXPECT_EQ(s.moves_tried, literal.moves_tried) << where;
                EXPECT_EQ(s.cache_hits, literal.cache_hits) << where;
                // Every way out of the recursion has to undo its step down. A depth left above 0
                // would make the next rating with this state stop too early.
                EXPECT_EQ(s.depth, 0) << where;
            }
        }
    }
}

// A rating with a scout and helpers, whose subtrees lie two levels below the cache at every
// depth (at depth 2 they are the root's own children), is the rating alone; a searcher's memo
// filled under other settings is not reused.
TEST_F(SearchAtOtherSettings, CrewsAndSearchersFollowTheSettingsInForce) {
    // These live through all the settings on purpose: what they keep from one setting is still
    // there when the next comes into force, so stale entries would show up as wrong figures.
    Searcher rater;
    Searcher crew[4];
    SharedRating shared;
    for (const SearchSettings& settings : other_settings) {
        // The ratings below take no settings argument and follow those in force, so this has to
        // come before them. The literal search is given the same settings by hand.
        set_search_settings(settings);
        for (const Board board : {Board{0x211b123500440009}, Board{0x3434434334343403}}) {
            for (MoveCode move = 0; move < 4; ++move) {
                std::unordered_map<Board, float> literal_cache;
                ReferenceState literal{literal_cache};
                literal.settings = settings;
                const float expected = reference_rate_move(literal, move, board);
                // The lone rating runs first with the same rater, so the rating with a crew also
                // starts from a memo that already holds this move's entries.
                const Rating alone = rate_move_timed(rater, move, board);
                const Rating with_crew = rate_with_crew(shared, rater, crew, true, 3, move, board);
                for (const Rating& r : {alone, with_crew}) {
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value),
                              std::bit_cast<std::uint32_t>(expected))
                        << settings.depth << " " << board << " " << move;
                    // The counters must match as well as the value: work done by the crew may
                    // neither be counted twice nor go missing from the total.
                    EXPECT_EQ(r.moves_tried, literal.moves_tried) << settings.depth;
                    EXPECT_EQ(r.cache_hits, literal.cache_hits) << settings.depth;
                }
            }
        }
    }
}

// Each test in a folder of its own.
class SettingsRecords : public TempFolderTest {};

// The cache depth is 6 - 2 = 4. The floor is the float nearest to 0.001 written with nine
// significant digits, enough to read back the same float.
const std::string depth_six_members =
    "\"version\":\"" TILEMIND_VERSION
    "\",\"depth\":6,\"cache_depth\":4,\"probability_floor\":0.00100000005";

// Records carry the settings they were made with. A run carries on only with records of its own
// settings; a tally takes those of its first record, and refuses records of any other.
TEST_F(SettingsRecords, GameRecordsOfOtherSettingsAreNeverMixed) {
    const std::vector<std::string> games = {"games",   "3", "--turns",           "20",
                                            "--depth", "6", "--min-probability", "0.001"};
    // Kept as a variable because the same command, with --resume added, is run again at the end.
    std::vector<std::string> args = games;
    args.insert(args.end(), {"--out", path("six.jsonl")});
    const RunResult played = run(args);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    // Held so that the file can be compared byte for byte after the later runs have tried to carry
    // on with it.
    const std::string six = read(path("six.jsonl"));
    EXPECT_NE(six.find("\"turn_limit\":20," + depth_six_members + "}\n"), std::string::npos) << six;
    // Made at the default settings, which differ from those of six.jsonl in both depth and floor.
    ASSERT_EQ(
        run({"games", "2", "--seed", "4", "--turns", "20", "--out", path("eight.jsonl")}).exit_code,
        0);
    const std::string other = "made with other settings (\"depth\" differs from ";
    // Only one difference is named, and depth comes before the floor: the first case differs in
    // both and reports depth, the second gives the right depth and so reports the floor. For a
    // tally the order of the files decides which is refused, so both orders are tried.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"games", "3", "--turns", "20", "--out", path("six.jsonl"), "--resume"},
         "games: " + path("six.jsonl") + ": line 1: " + other + "this program's)"},
        {{"games", "3", "--turns", "20", "--depth", "6", "--out", path("six.jsonl"), "--resume"},
         "games: " + path("six.jsonl") +
             ": line 1: made with other settings (\"probability_floor\" differs from this "
             "program's)"},
        {{"tally", path("six.jsonl"), path("eight.jsonl")},
         "tally: " + path("eight.jsonl") + ": line 1: " + other + "the first record's, in " +
             path("six.jsonl") + ")"},
        {{"tally", path("eight.jsonl"), path("six.jsonl")},
         "tally: " + path("six.jsonl") + ": line 1: " + other + "the first record's, in " +
             path("eight.jsonl") + ")"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << joined(c.args);
        EXPECT_EQ(r.err, "tilemind: " + c.err + "\n") << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
    }
    // The same settings carry on (nothing is left to play), and the tally of the records alone
    // is the table of the run that made them.
    args.push_back("--resume");
    const RunResult resumed = run(args);
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
    // Covers the two refused attempts to resume as well as this accepted one: none of them may
    // have changed a byte.
    EXPECT_EQ(read(path("six.jsonl")), six);
    const RunResult tally = run({"tally", path("six.jsonl")});
    EXPECT_EQ(tally.exit_code, 0) << tally.err;
    // Times are masked on both sides; every other figure in the table has to be recoverable from
    // the records alone.
    EXPECT_EQ(mask_times(tally.out), mask_times(played.out));
}

// The game's record names its settings, and its review rates the turns it does not rate at
// them: the very ratings the game kept.
TEST_F(SettingsRecords, AReviewRatesWithItsRecordsSettings) {
    const RunResult game = run({"--json", "--seed", "7", "--turns", "4", "--no-wait", "--depth",
                                "6", "--min-probability", "0.001"});
    ASSERT_EQ(game.exit_code, 0) << game.err;
    EXPECT_TRUE(
        game.out.starts_with("{\"record\":\"tilemind\"," + depth_six_members + ",\"seed\":7}\r\n"))
        << game.out;
    write(path("kept.jsonl"), game.out);
    // The same game without its ratings: every line's "heur" to "best" cut out.
    std::string bare;
    // Goes through the output line by line, keeping each line's own ending, so the stripped copy
    // differs from the original only in the members cut out.
    for (std::size_t at = 0; at < game.out.size();) {
        const std::size_t nl = game.out.find('\n', at);
        std::string line = game.out.substr(at, nl + 1 - at);
        const std::size_t from = line.find(",\"heur\"");
        const std::size_t to = line.find(",\"move\"");
        // The cut stops before the comma of "move", so the line stays valid JSON. Lines without
        // both members, such as the opening record, are copied as they are.
        if (from != std::string::npos && to != std::string::npos) line.erase(from, to - from);
        bare += line;
        at = nl + 1;
    }
    write(path("bare.jsonl"), bare);
    const RunResult kept = run({"review", "--json", path("kept.jsonl")});
    const RunResult computed = run({"review", "--json", path("bare.jsonl")});
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    ASSERT_EQ(computed.exit_code, 0) << computed.err;
    // Turns a review that computed its ratings into the text of one that found them in the record,
    // so that everything else can be compared exactly. The loop ends because a replaced mark no
    // longer matches. The lengths 15 and 13 are those of the texts searched for.
    const auto without_computed = [](std::string text) {
        for (std::size_t at; (at = text.find("\"computed\":true")) != std::string::npos;) {
            text.replace(at, 15, "\"computed\":false");
        }
        const std::size_t at = text.find("\"computed\":4,");
        if (at != std::string::npos) text.replace(at, 13, "\"computed\":0,");
        return text;
    };
    // Without this check the comparison below would also pass if the review had computed nothing.
    // The count is 4, one for each turn played.
    EXPECT_NE(computed.out.find("\"computed\":4,"), std::string::npos) << computed.out;
    EXPECT_EQ(without_computed(computed.out), kept.out);

    // A first line whose settings this program cannot search with is the reader's error.
    const std::string start = game.out.substr(0, game.out.find('\n') + 1);
    // Each case spoils one member of a good record and leaves the others valid. A cache depth of 5
    // lies within the range of depths but breaks the tie to depth 6, which calls for 4.
    const struct {
        std::string from, to, err;
    } bad[] = {
        {"\"depth\":6", "\"depth\":12", "line 1: a \"depth\" that is not from 2 to 10"},
        {"\"cache_depth\":4", "\"cache_depth\":5",
         "line 1: a \"cache_depth\" that is not 4, 2 less than the depth"},
        {"0.00100000005", "0", "line 1: a \"probability_floor\" that is not from 1e-06 to 1"},
    };
    for (const auto& b : bad) {
        std::string text = game.out;
        // Only the first match is replaced, and that lies in the opening record. The quote before
        // depth keeps "cache_depth" from matching. If the text were not found, replace would throw
        // and the test would fail instead of reviewing an unchanged record.
        text.replace(text.find(b.from), b.from.size(), b.to);
        write(path("bad.jsonl"), text);
        const RunResult r = run({"review", path("bad.jsonl")});
        EXPECT_EQ(r.exit_code, 2) << b.to;
        EXPECT_EQ(r.err, "tilemind: review: " + path("bad.jsonl") + ": " + b.err + "\n");
    }
}

}  // namespace
