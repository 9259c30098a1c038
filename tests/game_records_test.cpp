// The records of finished games: written, read back past a cut last line, refused when they
// mix settings or limits, and merged across files.
#include "study/game_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns made-up games into text with one JSON record per line, then checks what reading and
// merging make of it. Results pass through game_record_json into read_game_records, and its
// output, paired with a file name, into merge_game_records. Failures come back as error strings,
// so the tests compare wording as well as data. Seed and score fix a game here, so equal arguments
// give identical records; 0.125 is exact in binary and survives the trip through text.
GameResult game(std::uint64_t seed, std::int64_t score) {
    return {seed, score, 256, 30, 0.125, 1000 + seed};
}

// The limit is written into each record, not once per text, so joining two outputs can mix limits.
// No games give an empty text.
std::string records(const std::vector<GameResult>& games, std::int32_t limit = 30) {
    std::string text;
    for (const GameResult& g : games) text += game_record_json(g, limit) + "\n";
    return text;
}

TEST(GameRecords, ReadBackWithTheirTurnLimitAndALastLineCutShort) {
    const std::string text = records({game(1, 100), game(2, 200)});
    EXPECT_TRUE(
        text.starts_with("{\"seed\":1,\"score\":100,\"highest_tile\":256,\"turns\":30,"
                         "\"moves_tried\":1001,\"seconds\":0.125,\"turn_limit\":30,"
                         "\"version\":"));
    const GameRecords r = read_game_records(text + text.substr(0, 40));
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.warning.starts_with("line 3: cut short")) << r.warning;
    ASSERT_EQ(r.games.size(), 2u);
    EXPECT_EQ(r.games[1].score, 200);
    EXPECT_EQ(r.games[1].seconds, 0.125);
    EXPECT_EQ(r.turn_limit, 30);
    // Counts the two whole lines with their newlines, but none of the 40 bytes after them.
    EXPECT_EQ(r.kept_bytes, text.size());
    // CR LF too, and whole games.
    const GameRecords whole = read_game_records(game_record_json(game(3, 5), -1) + "\r\n");
    EXPECT_EQ(whole.error, "");
    EXPECT_EQ(whole.turn_limit, -1);
}

TEST(GameRecords, BadLinesAreErrorsNamingTheLine) {
    const std::string one = records({game(1, 100)});
    std::string other_depth = one;
    // The 9 is the length of "depth":8 with its quotes; replace throws if the setting is not
    // found.
    other_depth.replace(other_depth.find("\"depth\":8"), 9, "\"depth\":6");
    struct Case {
        std::string text, error;
    };
    for (const Case& c :
         {Case{one + "{}\n" + one, "line 2: not the record of a game"},
          Case{one + other_depth, "line 2: made with other settings (\"depth\""},
          Case{one + records({game(2, 5)}, 40), "line 2: a game of --turns 40 among --turns 30"},
          Case{"x\n" + one, "line 1: not JSON"}}) {
        const GameRecords r = read_game_records(c.text);
        EXPECT_TRUE(r.error.starts_with(c.error)) << r.error;
    }
}

TEST(GameRecords, MergedBySeedOnceEachWhateverTheOrderAndDuplicates) {
    const auto file = [](std::string name, std::vector<GameResult> games, std::int32_t limit = 30) {
        return NamedRecords{std::move(name), read_game_records(records(games, limit))};
    };
    GameResult again = game(2, 200);
    again.seconds = 9.5;  // the same game played again: only its time differs
    const MergedGames m = merge_game_records({file("b", {game(3, 300), game(1, 100)}),
                                              file("a", {again, game(3, 300)}), file("empty", {})});
    EXPECT_EQ(m.error, "");
    // Four records go in, but seed 3 is in both files with equal results and counts once.
    ASSERT_EQ(m.games.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m.games[i].seed, i + 1);

    const MergedGames conflict =
        merge_game_records({file("x.jsonl", {game(4, 1)}), file("y.jsonl", {game(4, 2)})});
    EXPECT_EQ(conflict.error, "seed 4: different results in x.jsonl and y.jsonl");
    const MergedGames limits =
        merge_game_records({file("x.jsonl", {game(4, 1)}), file("y.jsonl", {game(5, 2)}, -1)});
    // The seeds differ, so only the limits, 30 and -1, can clash.
    EXPECT_EQ(limits.error, "y.jsonl holds games of whole games, x.jsonl of --turns 30");
}

}  // namespace
