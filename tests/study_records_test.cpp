// A study's records as a person meets them: games --out killed part-way and resumed, tally of
// shards, and the records that a run refuses to carry on with.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_folder.h"
#include "trace.h"

namespace {

RunResult run(std::vector<std::string> args, RunOptions o = {}) {
    o.args = std::move(args);
    o.stdin_file = "/dev/null";
    o.set_env = {{"LC_ALL", "C"}};
    o.unset_env = {"LC_NUMERIC", "LANG"};
    return run_process(TILEMIND_BINARY, o);
}

class StudyRecords : public TempFolderTest {
  protected:
    // The record lines sorted by seed (their order is the order the games ended in), each
    // game's seconds masked unless asked otherwise.
    static std::vector<std::string> games_of(const std::string& text, bool masked = true) {
        std::vector<std::string> lines;
        static const std::regex seconds("\"seconds\":[0-9.]+");
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t nl = text.find('\n', at);
            const std::string line = text.substr(at, nl - at);
            lines.push_back(masked ? std::regex_replace(line, seconds, "\"seconds\":#") : line);
            at = nl + 1;
        }
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return std::stoul(a.substr(8)) < std::stoul(b.substr(8));
        });
        return lines;
    }
};

// Long enough that a run killed after its third game has most of them still to play.
const std::vector<std::string> twelve_games = {"games", "12", "--seed", "11", "--turns", "80"};

std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(StudyRecords, AKilledRunResumedEndsAsOneUninterruptedRun) {
    const RunResult whole =
        run(with(twelve_games, {"--threads", "3", "--out", path("whole.jsonl")}));
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    const std::vector<std::string> records = games_of(read(path("whole.jsonl")));
    ASSERT_EQ(records.size(), 12u);

    // Killed once the third game's line is out: at least three games are on the disk, whole.
    RunOptions kill;
    kill.signal = SIGKILL;
    kill.signal_after = "\r\n        13 ";
    const RunResult killed =
        run(with(twelve_games, {"--threads", "2", "--out", path("part.jsonl")}), kill);
    EXPECT_EQ(killed.signal, SIGKILL);
    const std::string part = read(path("part.jsonl"));
    EXPECT_GE(games_of(part).size(), 3u);
    EXPECT_LT(games_of(part).size(), 12u);
    // A last line cut short, as a kill in the middle of a write leaves it: said and cut off.
    write(path("part.jsonl"), part + part.substr(0, 30));

    const RunResult resumed =
        run(with(twelve_games, {"--threads", "2", "--out", path("part.jsonl"), "--resume"}));
    ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("cut short"), std::string::npos) << resumed.err;
    EXPECT_EQ(games_of(read(path("part.jsonl"))), records);
    EXPECT_EQ(mask_times(resumed.out), mask_times(whole.out));
    // Resumed again with nothing left to play: the same table again, nothing appended.
    const RunResult again =
        run(with(twelve_games, {"--out", path("part.jsonl"), "--resume", "--json"}));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(games_of(read(path("part.jsonl"))), records);
    EXPECT_EQ(mask_times(again.out), mask_times(run(with(twelve_games, {"--json"})).out));
}

TEST_F(StudyRecords, TallyOfShardsIsTheTableOfOneRun) {
    ASSERT_EQ(run(with(twelve_games, {"--out", path("all.jsonl")})).exit_code, 0);
    const std::vector<std::string> all = games_of(read(path("all.jsonl")), false);
    // Split unevenly, one game in two shards, shuffled within each.
    std::string a, b;
    for (std::size_t i : {5, 0, 3, 11, 8}) a += all[i] + "\n";
    for (std::size_t i : {6, 1, 2, 4, 3, 10, 9, 7}) b += all[i] + "\n";
    write(path("a.jsonl"), a);
    write(path("b.jsonl"), b);
    const std::string one = mask_times(run(twelve_games).out);
    for (const bool json : {false, true}) {
        std::vector<std::string> args = {"tally", path("b.jsonl"), path("a.jsonl")};
        if (json) args.push_back("--json");
        const RunResult t = run(args);
        ASSERT_EQ(t.exit_code, 0) << t.err;
        EXPECT_EQ(mask_times(t.out),
                  json ? mask_times(run(with(twelve_games, {"--json"})).out) : one);
    }
}

TEST_F(StudyRecords, RecordsThatARunCannotCarryOnWithAreRefused) {
    ASSERT_EQ(run(with(twelve_games, {"--out", path("r.jsonl")})).exit_code, 0);
    const std::string text = read(path("r.jsonl"));
    std::string conflicting = text.substr(0, text.find('\n') + 1);
    // The same seed with another score: 4 more, whatever the score was.
    const std::size_t score = conflicting.find("\"score\":") + 8;
    const std::size_t score_end = conflicting.find(',', score);
    conflicting.replace(
        score, score_end - score,
        std::to_string(std::stoll(conflicting.substr(score, score_end - score)) + 4));
    write(path("conflict.jsonl"), conflicting);
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {with(twelve_games, {"--out", path("r.jsonl")}),
         "games: " + path("r.jsonl") + ": holds games already: --resume carries on with them"},
        {{"games", "12", "--seed", "11", "--turns", "81", "--out", path("r.jsonl"), "--resume"},
         "games: " + path("r.jsonl") + ": holds games of --turns 80, not of --turns 81"},
        {{"games", "3", "--seed", "11", "--turns", "80", "--out", path("r.jsonl"), "--resume"},
         "games: " + path("r.jsonl") + ": holds seed 14, outside the seeds 11 to 13 of this run"},
        {{"games", "3", "--resume"}, "games: --resume needs --out FILE, the file to carry on with"},
        {{"tally", path("r.jsonl"), path("conflict.jsonl")},
         "tally: seed " + conflicting.substr(8, 2) + ": different results in " + path("r.jsonl") +
             " and " + path("conflict.jsonl")},
        {{"tally", path("missing.jsonl")},
         "tally: " + path("missing.jsonl") + ": No such file or directory"},
        {{"tally"}, "tally: no record file given (see tilemind tally --help)"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err, "tilemind: " + c.error + "\n");
    }
    EXPECT_EQ(read(path("r.jsonl")), text);
}

}  // namespace
