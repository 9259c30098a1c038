// The review of a record by the real program: the engine's own game finds every move the best,
// with the ratings it keeps or with ratings computed anew; a person's game gives the losses of its
// bad moves, the share of best moves and the largest losses; a damaged record is refused with the
// reader's error; the progress line, the JSON lines and the chart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_text.h"
#include "board/eval.h"
#include "board/moves.h"
#include "game/record.h"
#include "rendered_chart.h"
#include "runtime/json_reader.h"
#include "subprocess.h"

namespace {

class ReviewCommand : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tilemind-review-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ / name; }

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The program in the C locale, standard input empty unless given.
    static RunResult run(std::vector<std::string> args, RunOptions o = {}) {
        o.args = std::move(args);
        if (o.input.empty() && !o.stdin_file) o.stdin_file = "/dev/null";
        o.set_env["LC_ALL"] = "C";
        o.unset_env = {"LC_NUMERIC", "LANG"};
        return run_process(TILEMIND_BINARY, o);
    }

    // The program's own game of seed 7, 40 turns, as `tilemind --json > FILE` writes it.
    std::string own_game() const {
        const std::string file = path("own.jsonl");
        const RunResult r =
            run({"--json", "--seed", "7", "--turns", "40", "--no-wait"}, {.stdout_file = file});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return file;
    }

    std::filesystem::path dir_;
};

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.ends_with('\r')) << line;
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

JsonValue json_of(const std::string& line) {
    JsonParse p = parse_json(line);
    EXPECT_TRUE(p.value) << line << ": " << p.error;
    return p.value ? *p.value : JsonValue{};
}

// The record with the ratings of the turns that `keep` refuses left out, line ends LF.
std::string without_ratings(const Record& record, bool (*keep)(std::size_t turn_index)) {
    std::string text = record_start_json(record.seed) + "\n";
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
        const RecordTurn& t = record.turns[i];
        text += record_turn_json(t.before, t.move, t.by, keep(i) ? &*t.ratings : nullptr) + "\n";
    }
    if (record.stopped) text += record_end_json(record.last, *record.stopped) + "\n";
    return text;
}

TEST_F(ReviewCommand, TheProgramsOwnGameFindsEveryMoveTheBestWithTheRatingsItKeeps) {
    const std::string file = own_game();
    const RecordRead trace = read_record(read(file));
    ASSERT_TRUE(trace.record) << trace.error;

    const RunResult json = run({"review", "--json", file});
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const std::vector<std::string> lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 41u);
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(lines[i]);
        const JsonValue v = json_of(lines[i]);
        const RecordTurn& t = trace.record->turns[i];
        EXPECT_EQ(v.find("turn")->text, std::to_string(i + 1));
        EXPECT_EQ(v.find("move")->text, move_name(t.move));
        EXPECT_EQ(v.find("best")->text, move_name(t.move));
        EXPECT_EQ(v.find("by")->text, "engine");
        // The kept float itself, read back from its 9 digits.
        EXPECT_EQ(v.find("move_rating")->as_float(), (*t.ratings)[t.move].value);
        EXPECT_EQ(v.find("best_rating")->as_float(), (*t.ratings)[t.move].value);
        EXPECT_TRUE(lines[i].ends_with(",\"loss\":0.000000000,\"computed\":false}"));
    }
    EXPECT_EQ(lines[40],
              "{\"summary\":{\"seed\":7,\"turns\":40,\"best_moves\":40,\"best_share\":1.000000000,"
              "\"computed\":0,\"largest_losses\":[]}}");

    const RunResult text = run({"review", file});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with(
        "  turn  move   by            rating  best    best rating       loss\r\n"
        "     1  up     engine     498271.06  up        498271.06    0.0000%\r\n"))
        << text.out;
    EXPECT_TRUE(
        text.out.ends_with("    0.0000%\r\n"
                           "\r\n"
                           "turns               40\r\n"
                           "best moves          40 of 40 (100.00%)\r\n"
                           "ratings computed    0 of 40 turns\r\n"
                           "largest losses      none\r\n"))
        << text.out;
}

// Ratings left out of a record are computed, at once or in turn, to the same floats as those
// the game kept: the review is the same but for the turns it says it rated.
TEST_F(ReviewCommand, RatingsMissingFromTheRecordAreComputedToTheSameFigures) {
    const std::string file = own_game();
    const RecordRead trace = read_record(read(file));
    ASSERT_TRUE(trace.record) << trace.error;
    const std::string kept = run({"review", "--json", file}).out;
    const std::string thinned = write(
        "thinned.jsonl", without_ratings(*trace.record, [](std::size_t i) { return i % 3 != 0; }));

    std::string expected;
    for (std::size_t i = 0; const std::string& line : lines_of(kept)) {
        std::string want = line;
        if (i++ % 3 == 0 && want.starts_with("{\"turn\"")) {
            want.replace(want.find("\"computed\":false"), 16, "\"computed\":true");
        }
        if (want.starts_with("{\"summary\"")) {
            want.replace(want.find("\"computed\":0"), 12, "\"computed\":14");
        }
        expected += want + "\r\n";
    }
    for (const char* threads : {"1", "4"}) {
        const RunResult r = run({"review", "--json", "--threads", threads, thinned});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << "--threads " << threads;
    }
    const RunResult text = run({"review", thinned});
    EXPECT_NE(text.out.find("\r\nratings computed    14 of 40 turns\r\n"), std::string::npos)
        << text.out;
}

// A person's game of seed 5 with ratings of its own making: each turn's played move and best
// move rated so that the loss is a known binary fraction.
struct PersonTurn {
    enum Kind { best_played, lost, tie, none_above_zero } kind;
    double loss;  // for `lost`
};

constexpr float best_rating = 400000;

TEST_F(ReviewCommand, APersonsGameGivesTheLossesOfItsBadMovesTheShareAndTheLargestLosses) {
    const PersonTurn turns[] = {
        {PersonTurn::best_played, 0},
        {PersonTurn::lost, 0.25},
        {PersonTurn::tie, 0},  // another move rated the same: the best, with the lower code
        {PersonTurn::none_above_zero, 0},
        {PersonTurn::lost, 0.5},
        {PersonTurn::lost, 0.125},
        {PersonTurn::lost, 0.0625},
        {PersonTurn::lost, 0.25},  // the same loss as turn 2: after it among the largest
        {PersonTurn::lost, 0.375},
        {PersonTurn::lost, 0.875},
        {PersonTurn::lost, 1},  // the move played rated 0
        {PersonTurn::lost, 0.03125},
        {PersonTurn::lost, 0.625},
        {PersonTurn::lost, 0.1875},
        {PersonTurn::lost, 0.4375},
        {PersonTurn::lost, 0.015625},
    };
    std::string record = record_start_json(5) + "\n";
    Position p = opening_position(5);
    std::vector<std::string> played;
    for (const PersonTurn& t : turns) {
        MoveCode move = 0;
        for (const MoveCode m : {2, 1, 3, 0}) {
            if (play_move(p, m)) {
                move = m;
                break;
            }
        }
        // The best another move: up, or down when up is the move played.
        const MoveCode best = move == 0 ? 1 : 0;
        TurnRatings r{};
        for (Rating& each : r) each.value = 1000;
        if (t.kind == PersonTurn::best_played) {
            r[move].value = best_rating;
        } else if (t.kind == PersonTurn::lost) {
            r[best].value = best_rating;
            r[move].value = static_cast<float>(best_rating * (1 - t.loss));
        } else if (t.kind == PersonTurn::tie) {
            ASSERT_GT(move, best);
            r[best].value = r[move].value = best_rating;
        } else {
            for (Rating& each : r) each.value = 0;
        }
        record +=
            record_turn_json(p, move, &t == turns ? Chooser::engine : Chooser::person, &r) + "\n";
        played.push_back(std::string(move_name(move)));
        p = *play_move(p, move);
    }
    // The last turn unrated, and played as analyse advises: the review rates it as analyse does.
    const RunResult advice = run({"--json", "analyse", board_hex(p.board)});
    ASSERT_EQ(advice.exit_code, 0) << advice.err;
    const JsonValue analysed = json_of(lines_of(advice.out).at(0));
    const std::string advised = analysed.find("best")->text;
    std::string advised_rating;
    MoveCode advised_move = 0;
    for (const JsonValue& item : analysed.find("ratings")->items) {
        if (item.find("move")->text != advised) continue;
        advised_rating = item.find("rating")->text;
        while (move_name(advised_move) != advised) ++advised_move;
    }
    ASSERT_TRUE(play_move(p, advised_move));
    record += record_turn_json(p, advised_move, Chooser::person, nullptr) + "\n";
    const std::string file = write("person.jsonl", record);

    const RunResult json = run({"review", "--json", file});
    EXPECT_EQ(json.exit_code, 0) << json.err;
    const std::vector<std::string> lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "{\"turn\":1,\"move\":\"" + played[0] + "\",\"by\":\"engine\",\"best\":\"" +
                            played[0] +
                            "\",\"move_rating\":400000,\"best_rating\":400000,\"loss\":0.000000000,"
                            "\"computed\":false}");
    EXPECT_EQ(lines[1],
              "{\"turn\":2,\"move\":\"left\",\"by\":\"person\",\"best\":\"up\","
              "\"move_rating\":300000,\"best_rating\":400000,\"loss\":0.250000000,"
              "\"computed\":false}");
    EXPECT_EQ(lines[2],
              "{\"turn\":3,\"move\":\"left\",\"by\":\"person\",\"best\":\"up\","
              "\"move_rating\":400000,\"best_rating\":400000,\"loss\":0.000000000,"
              "\"computed\":false}");
    EXPECT_EQ(lines[3],
              "{\"turn\":4,\"move\":\"left\",\"by\":\"person\",\"best\":null,"
              "\"move_rating\":0,\"best_rating\":null,\"loss\":0.000000000,"
              "\"computed\":false}");
    EXPECT_EQ(lines[10],
              "{\"turn\":11,\"move\":\"down\",\"by\":\"person\",\"best\":\"up\","
              "\"move_rating\":0,\"best_rating\":400000,\"loss\":1.000000000,"
              "\"computed\":false}");
    EXPECT_EQ(lines[15],
              "{\"turn\":16,\"move\":\"left\",\"by\":\"person\",\"best\":\"up\","
              "\"move_rating\":393750,\"best_rating\":400000,\"loss\":0.015625000,"
              "\"computed\":false}");
    EXPECT_EQ(lines[16], "{\"turn\":17,\"move\":\"" + advised + "\",\"by\":\"person\",\"best\":\"" +
                             advised + "\",\"move_rating\":" + advised_rating +
                             ",\"best_rating\":" + advised_rating +
                             ",\"loss\":0.000000000,\"computed\":true}");
    // Best: turns 1, 3, 4 and 17 of 17. The ten largest of the thirteen losses, largest first,
    // the earlier turn first on a tie.
    EXPECT_EQ(lines[17],
              "{\"summary\":{\"seed\":5,\"turns\":17,\"best_moves\":4,\"best_share\":0.235294118,"
              "\"computed\":1,\"largest_losses\":["
              "{\"turn\":11,\"move\":\"down\",\"best\":\"up\",\"loss\":1.000000000},"
              "{\"turn\":10,\"move\":\"down\",\"best\":\"up\",\"loss\":0.875000000},"
              "{\"turn\":13,\"move\":\"left\",\"best\":\"up\",\"loss\":0.625000000},"
              "{\"turn\":5,\"move\":\"left\",\"best\":\"up\",\"loss\":0.500000000},"
              "{\"turn\":15,\"move\":\"left\",\"best\":\"up\",\"loss\":0.437500000},"
              "{\"turn\":9,\"move\":\"left\",\"best\":\"up\",\"loss\":0.375000000},"
              "{\"turn\":2,\"move\":\"left\",\"best\":\"up\",\"loss\":0.250000000},"
              "{\"turn\":8,\"move\":\"left\",\"best\":\"up\",\"loss\":0.250000000},"
              "{\"turn\":14,\"move\":\"left\",\"best\":\"up\",\"loss\":0.187500000},"
              "{\"turn\":6,\"move\":\"left\",\"best\":\"up\",\"loss\":0.125000000}]}}");

    const RunResult text = run({"review", file});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    const std::vector<std::string> rows = lines_of(text.out);
    ASSERT_EQ(rows.size(), 1 + 17 + 1 + 13u);
    EXPECT_EQ(rows[2], "     2  left   person     300000.00  up        400000.00   25.0000%");
    EXPECT_EQ(rows[4], "     4  left   person          0.00  -                 -    0.0000%");
    EXPECT_EQ(rows[11], "    11  down   person          0.00  up        400000.00  100.0000%");
    EXPECT_EQ(rows[16], "    16  left   person     393750.00  up        400000.00    1.5625%");
    const std::vector<std::string> summary(rows.begin() + 18, rows.end());
    const std::vector<std::string> expected_summary = {
        "",
        "turns               17",
        "best moves          4 of 17 (23.53%)",
        "ratings computed    1 of 17 turns",
        "largest losses      100.0000% at turn 11 (down, best up)",
        "                    87.5000% at turn 10 (down, best up)",
        "                    62.5000% at turn 13 (left, best up)",
        "                    50.0000% at turn 5 (left, best up)",
        "                    43.7500% at turn 15 (left, best up)",
        "                    37.5000% at turn 9 (left, best up)",
        "                    25.0000% at turn 2 (left, best up)",
        "                    25.0000% at turn 8 (left, best up)",
        "                    18.7500% at turn 14 (left, best up)",
        "                    12.5000% at turn 6 (left, best up)",
    };
    EXPECT_EQ(summary, expected_summary);

    // From standard input, the same.
    const RunResult piped = run({"review", "--json", "-"}, {.input = record});
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.out, json.out);
}

TEST_F(ReviewCommand, ARecordWithoutTurnsHasAnEmptyReview) {
    const std::string file = write("empty.jsonl", record_start_json(9) + "\n");
    const RunResult json = run({"review", "--json", file});
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"summary\":{\"seed\":9,\"turns\":0,\"best_moves\":0,\"best_share\":null,"
              "\"computed\":0,\"largest_losses\":[]}}\r\n");
    const RunResult text = run({"review", file});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out,
              "  turn  move   by            rating  best    best rating       loss\r\n"
              "\r\n"
              "turns               0\r\n"
              "best moves          0 of 0\r\n"
              "ratings computed    0 of 0 turns\r\n"
              "largest losses      none\r\n");
}

// Every disagreement is the reader's error in one line on standard error, exit code 2, and
// nothing on standard output; never a review of what the record does not say.
TEST_F(ReviewCommand, ADamagedOrEditedRecordIsRefusedWithTheReadersError) {
    const std::string good = read(own_game());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < good.size();) {
        const std::size_t nl = good.find('\n', at);
        lines.push_back(good.substr(at, nl + 1 - at));
        at = nl + 1;
    }
    // The last `from` of the line (the move played, not a rating's) becomes `to`.
    const auto edited = [&](std::size_t line, const std::string& from, const std::string& to) {
        std::vector<std::string> copy = lines;
        const std::size_t at = copy[line].rfind(from);
        EXPECT_NE(at, std::string::npos) << from;
        copy[line].replace(at, from.size(), to);
        std::string text;
        for (const std::string& l : copy) text += l;
        return text;
    };
    // The move played on the line (the last "move" of it, after the ratings') made another.
    const auto other_move = [&](std::size_t line) {
        const std::string key = "\"move\":\"";
        std::string& l = lines[line];
        const std::size_t at = l.rfind(key) + key.size();
        const std::size_t end = l.find('"', at);
        return edited(line, key + l.substr(at, end - at),
                      key + (l.compare(at, end - at, "up") == 0 ? "down" : "up"));
    };
    std::string swapped = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) swapped += lines[i == 3 ? 4 : i == 4 ? 3 : i];
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"an edited Board", edited(5, "\"board\":\"0x", "\"board\":\"0x1")},
        {"another move played", other_move(9)},
        {"an edited score", edited(20, "\"score\":", "\"score\":1")},
        {"two turns swapped", swapped},
        {"another seed", edited(0, "\"seed\":7", "\"seed\":8")},
        {"a line that is not JSON", edited(12, "{", "{{")},
        {"not a record", "{\"turn\":1}\n"},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordRead reader = read_record(c.text);
        ASSERT_FALSE(reader.record);
        const std::string file = write("damaged.jsonl", c.text);
        for (const bool json : {false, true}) {
            const RunResult r = json ? run({"review", "--json", file}) : run({"review", file});
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "tilemind: review: " + file + ": " + reader.error + "\n");
        }
        const RunResult piped = run({"review", "-"}, {.input = c.text});
        EXPECT_EQ(piped.exit_code, 2);
        EXPECT_EQ(piped.err, "tilemind: review: standard input: " + reader.error + "\n");
    }
    const RunResult missing = run({"review", path("nowhere.jsonl")});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "tilemind: review: " + path("nowhere.jsonl") + ": No such file or directory\n");
}

// A run that ended while writing its last line leaves it cut short: left out and said, the
// turns before it reviewed.
TEST_F(ReviewCommand, ALastLineCutShortIsLeftOutWithAWarning) {
    const std::string good = read(own_game());
    const std::size_t last_turn = good.rfind("{\"turn\"");
    const std::string cut = good.substr(0, last_turn + 40);
    const RunResult r = run({"review", "--json", write("cut.jsonl", cut)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "tilemind: review: " + path("cut.jsonl") + ": " + read_record(cut).warning + "\n");
    EXPECT_NE(r.out.find("\"turns\":39,\"best_moves\":39,"), std::string::npos) << r.out;
}

TEST_F(ReviewCommand, BadUsageIsOneLineAndExitCode2) {
    const std::string file = own_game();
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"review"}, "tilemind: review: no record given (see tilemind review --help)"},
        {{"review", file, file},
         "tilemind: unexpected argument '" + file + "' (see tilemind --help)"},
        {{"review", "--seed", "3", file},
         "tilemind: --seed is an option of the game, not of review"},
        {{"review", file, "--turns", "3"},
         "tilemind: --turns is an option of the game, not of review"},
        {{"review", "--no-wait", file},
         "tilemind: --no-wait is an option of the game, not of review"},
        {{"review", "--threads", "0", file},
         "tilemind: --threads: '0' is out of range (1 to 1024)"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.error;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.error + "\n");
    }
}

// The output without the progress line: each drawing of it "\r" and its text up to the next
// "\r", each clearing "\r", blanks and "\r". Counts the drawings.
std::string without_progress(const std::string& out, int& drawings) {
    std::string kept;
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] != '\r' || (i + 1 < out.size() && out[i + 1] == '\n')) {
            kept += out[i++];
            continue;
        }
        const std::size_t end = std::min(out.find('\r', i + 1), out.size());
        const bool blank = out.find_first_not_of(' ', i + 1) >= end;
        drawings += blank ? 0 : 1;
        i = blank && end < out.size() ? end + 1 : end;
    }
    return kept;
}

// On a terminal, the ratings still to compute are counted on a line drawn over in place and
// cleared before the review; a pipe, or --json, gets none.
TEST_F(ReviewCommand, ATerminalGetsAProgressLineWhileRatingsAreComputed) {
    const RecordRead trace = read_record(read(own_game()));
    ASSERT_TRUE(trace.record) << trace.error;
    const std::string file =
        write("unrated.jsonl", without_ratings(*trace.record, [](std::size_t) { return false; }));
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const RunResult piped = run({"review", "--threads", threads, file});
        int drawings = 0;
        EXPECT_EQ(without_progress(piped.out, drawings), piped.out);
        EXPECT_EQ(drawings, 0);
        const RunResult terminal =
            run({"review", "--threads", threads, file}, {.stdout_terminal = true});
        EXPECT_EQ(terminal.exit_code, 0) << terminal.err;
        EXPECT_TRUE(terminal.out.starts_with("\r0 of 40 turns rated, 0 s so far")) << terminal.out;
        EXPECT_EQ(without_progress(terminal.out, drawings), piped.out);
        EXPECT_GE(drawings, 1);
        const std::vector<std::string> json{"review", "--json", "--threads", threads, file};
        EXPECT_EQ(run(json, {.stdout_terminal = true}).out, run(json).out);
    }
}

// The loss per turn under the game's score and highest tile: a bar for each turn lost, none
// for an engine's game; an SVG that the XML parser takes, written after the whole review.
TEST_F(ReviewCommand, TheChartDrawsTheLossOfEachTurnAfterAnUnchangedReview) {
    const std::string xmllint = find_program("xmllint");
    if (xmllint.empty()) {
        const std::string why = "xmllint is not installed (Debian package libxml2-utils)";
        if (std::getenv("CI") != nullptr) FAIL() << why;
        GTEST_SKIP() << why;
    }
    // A person's game of seed 5: six turns, the 2nd and 5th lost.
    std::string record = record_start_json(5) + "\n";
    Position p = opening_position(5);
    for (int turn = 1; turn <= 6; ++turn) {
        TurnRatings r{};
        r[0].value = r[1].value = r[3].value = 1000;
        r[2].value = turn == 2 || turn == 5 ? 500 : 1000;
        record += record_turn_json(p, 2, Chooser::person, &r) + "\n";
        p = *play_move(p, 2);
    }
    const struct {
        const char* name;
        std::string record;
        std::size_t bars;
    } cases[] = {{"a person's game", record, 2}, {"the engine's game", read(own_game()), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("game.jsonl", c.record);
        const std::string svg_path = path("review.svg");
        for (std::vector<std::string> args :
             {std::vector<std::string>{"review", file},
              std::vector<std::string>{"review", "--json", "--threads", "2", file}}) {
            const RunResult plain = run(args);
            args.insert(args.end(), {"--chart", svg_path});
            const RunResult charted = run(args);
            EXPECT_EQ(charted.exit_code, 0) << charted.err;
            EXPECT_EQ(charted.out, plain.out);
        }
        const RunResult parsed = run_process(xmllint, {.args = {"--noout", svg_path}});
        EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
        EXPECT_EQ(parsed.err, "");
        const std::string svg = read(svg_path);
        EXPECT_NE(svg.find("<title>tilemind review, seed "), std::string::npos);
        const std::string bars_key = "stroke=\"#c2570c\" stroke-width=\"";
        const std::size_t bars = svg.find(bars_key);
        if (c.bars == 0) {
            EXPECT_EQ(bars, std::string::npos);
            EXPECT_NE(svg.find(">every move was the engine&apos;s best<"), std::string::npos);
            continue;
        }
        ASSERT_NE(bars, std::string::npos) << svg;
        const std::size_t d = svg.find(" d=\"", bars) + 4;
        const std::string path_data = svg.substr(d, svg.find('"', d) - d);
        EXPECT_EQ(std::count(path_data.begin(), path_data.end(), 'M'), 2) << path_data;
        // The axis of the losses ends at the largest, 50%.
        EXPECT_NE(svg.find(">50%<"), std::string::npos);
        EXPECT_EQ(svg.find(">60%<"), std::string::npos);
    }

    // A failed write of the chart comes after the whole review: the I/O error report, exit 1.
    const std::string file = write("game.jsonl", record);
    const RunResult failed = run({"review", file, "--chart", "/dev/full"});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.out, run({"review", file}).out);
    EXPECT_TRUE(failed.err.starts_with("Exception IOError in module tilemind at ")) << failed.err;
    EXPECT_NE(failed.err.find("Disk full writing /dev/full."), std::string::npos) << failed.err;
    // A path that cannot be written ends the run before the review, naming the path.
    const RunResult bad_path = run({"review", file, "--chart", "/nonexistent-dir/review.svg"});
    EXPECT_EQ(bad_path.exit_code, 1);
    EXPECT_EQ(bad_path.out, "");
    EXPECT_NE(bad_path.err.find("/nonexistent-dir/review.svg"), std::string::npos) << bad_path.err;
}

}  // namespace
