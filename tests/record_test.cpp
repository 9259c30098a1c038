// The record of a game: written as the trace and as a person's game, read back by replaying the
// seed and the moves, and refused at the first line that disagrees.
#include "game/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_text.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/json_reader.h"
#include "subprocess.h"

namespace {

// The tables are built once, before the first test of the suite, because person_record and
// some_moves play moves in this process. The program run by program_trace is a process of its own
// and gets nothing from here.
struct RecordTables : testing::Test {
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
};

// Standard input is /dev/null, so the run has no keys to read. The exit code is checked with
// EXPECT, since ASSERT cannot be used in a function that returns a value; the output comes back
// even after a failure.
std::string program_trace(std::vector<std::string> args) {
    RunOptions o;
    o.args = std::move(args);
    o.stdin_file = "/dev/null";
    const RunResult r = run_process(TILEMIND_BINARY, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// A person's game of seed 5: the moves given, the first two rated, the rest not.
std::string person_record(const std::vector<MoveCode>& moves, bool end) {
    std::string text = record_start_json(5) + "\n";
    Position p = opening_position(5);
    TurnRatings ratings{};
    // Made-up ratings, not the engine's: the reader takes them as given. 1.5 is exact in binary,
    // so it can be compared for equality after the round trip.
    ratings[2] = {1.5f, 10, 2, 0};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        text += record_turn_json(p, moves[i], i % 2 == 0 ? Chooser::person : Chooser::engine,
                                 i < 2 ? &ratings : nullptr) +
                "\n";
        // Advances only after the line is written, since a turn's line holds the position before
        // its move. The result is used unchecked, so each move given must be legal in turn, as
        // those of some_moves(5, ...) are.
        p = *play_move(p, moves[i]);
    }
    if (end) text += record_end_json(p, true) + "\n";
    return text;
}

// The first legal moves of a game, enough for the edits below.
std::vector<MoveCode> some_moves(std::uint32_t seed, int count) {
    std::vector<MoveCode> moves;
    Position p = opening_position(seed);
    for (int i = 0; i < count; ++i) {
        // Tries left, down, right, up and takes the first that is legal, which makes the list the
        // same on every run. If none is legal, nothing is added and the list ends up shorter than
        // count.
        for (MoveCode m : {2, 1, 3, 0}) {
            if (const auto next = play_move(p, m)) {
                moves.push_back(m);
                p = *next;
                break;
            }
        }
    }
    return moves;
}

TEST_F(RecordTables, TheProgramsJsonTraceIsARecordWithCrLfLineEnds) {
    const std::string trace =
        program_trace({"--json", "--seed", "7", "--turns", "25", "--no-wait"});
    ASSERT_NE(trace.find("\r\n"), std::string::npos);
    const RecordRead r = read_record(trace);
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(r.record->seed, 7u);
    ASSERT_EQ(r.record->turns.size(), 25u);
    // stopped is an optional, so this fails both for a game that ended by itself and for a trace
    // without a result line.
    EXPECT_EQ(r.record->stopped, true);
    for (const RecordTurn& t : r.record->turns) {
        EXPECT_EQ(t.by, Chooser::engine);
        ASSERT_TRUE(t.ratings);
        EXPECT_EQ(best_move(*t.ratings), t.move) << "turn " << t.before.moves + 1;
    }
    // The ratings read back are the very floats written: the analysis of the last Board agrees.
    const std::string last =
        program_trace({"--json", "analyse", board_hex(r.record->turns.back().before.board)});
    // parse_json refuses text after the value, so only the first line is passed, without its CR
    // LF.
    const auto analysed = parse_json(last.substr(0, last.find('\r')));
    ASSERT_TRUE(analysed.value);
    const JsonValue* ratings = analysed.value->find("ratings");
    ASSERT_NE(ratings, nullptr);
    for (MoveCode m = 0; m < 4; ++m) {
        // Exact equality on purpose: a rating that lost a bit in writing or reading would fail
        // here. The items of the array are indexed by move code.
        EXPECT_EQ(ratings->items[static_cast<std::size_t>(m)].find("rating")->as_float(),
                  (*r.record->turns.back().ratings)[static_cast<std::size_t>(m)].value);
    }
}

TEST_F(RecordTables, APersonsGameReadsBackWithWhoChoseAndTheRatingsWhereGiven) {
    const std::vector<MoveCode> moves = some_moves(5, 12);
    const RecordRead r = read_record(person_record(moves, false));
    ASSERT_TRUE(r.record) << r.error;
    // Without a result line stopped stays empty, which is not the same as false.
    EXPECT_FALSE(r.record->stopped.has_value());
    ASSERT_EQ(r.record->turns.size(), moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(r.record->turns[i].move, moves[i]);
        EXPECT_EQ(r.record->turns[i].by, i % 2 == 0 ? Chooser::person : Chooser::engine);
        EXPECT_EQ(r.record->turns[i].ratings.has_value(), i < 2);
    }
    EXPECT_EQ((*r.record->turns[0].ratings)[2].value, 1.5f);
    // last is the position after the final move, one move beyond the before of the last turn.
    EXPECT_EQ(r.record->last.moves, 12);
    // Where each turn's line starts: a writer that takes moves back cuts the file there.
    const std::string text = person_record(moves, false);
    for (const RecordTurn& t : r.record->turns) {
        EXPECT_TRUE(text.substr(t.offset).starts_with(
            "{\"turn\":" + std::to_string(t.before.moves + 1) + ","));
    }
    EXPECT_EQ(r.record->result_offset, text.size());
}

// Changes the first match only. A text that is not found fails the test, so an edit that did
// nothing cannot pass for a damaged record.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Lines count from 1 and come back without their LF. The line asked for must exist.
std::string line_of(const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

// The line with its score raised by 1000.
std::string with_score(const std::string& line) {
    // 8 is the length of the key with its quotes and colon. The number runs to the next comma, so
    // "score":12, becomes "score":1012,.
    const std::size_t at = line.find("\"score\":") + 8;
    const std::size_t end = line.find(',', at);
    return line.substr(0, at) + std::to_string(std::stoll(line.substr(at, end - at)) + 1000) +
           line.substr(end);
}

TEST_F(RecordTables, ADamagedOrEditedRecordIsRefusedAtItsFirstDisagreement) {
    const std::vector<MoveCode> moves = some_moves(5, 8);
    const std::string good = person_record(moves, true);
    const std::string turn4 = line_of(good, 5);
    const std::size_t board_at = turn4.find("\"board\":");
    // Takes the key, the value and the comma after it, so that the edit replaces the whole member.
    const std::string board4 = turn4.substr(board_at, turn4.find(',', board_at) + 1 - board_at);
    const std::string other_move = moves[3] == 2 ? "\"move\":\"down\"" : "\"move\":\"left\"";
    // Turn 4 carries no ratings, so the first "move" on its line is the move played, and
    // replace_once hits the right one.
    const std::string move4 = "\"move\":\"" + std::string(move_name(moves[3])) + "\"";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // the start of the error
    };
    const std::vector<Case> cases = {
        {"no first object", good.substr(good.find('\n') + 1), "line 1: not a record of tilemind"},
        {"another seed", replace_once(good, "\"seed\":5", "\"seed\":6"),
         "line 2: turn 1: the Board is"},
        {"a Board edited", replace_once(good, board4, "\"board\":\"0x1\","),
         "line 5: turn 4: the Board is 0x1,"},
        {"another move", replace_once(good, turn4, replace_once(turn4, move4, other_move)),
         "line 6: turn 5: the Board is"},
        {"a line left out", replace_once(good, turn4 + "\n", ""),
         "line 5: turn 4: \"turn\" is not 4"},
        {"a score edited", replace_once(good, line_of(good, 3), with_score(line_of(good, 3))),
         "line 3: turn 2: the score is not"},
        {"not JSON", replace_once(good, turn4, "{\"turn\":4,"), "line 5: not JSON"},
        {"a line after the result", good + line_of(good, 2) + "\n",
         "line 11: turn 9: a line after the result"},
        {"a result with other turns", replace_once(good, "\"turns\":8", "\"turns\":7"),
         "line 10: turn 9: \"turns\" is not 8"},
    };
    for (const Case& c : cases) {
        const RecordRead r = read_record(c.text);
        EXPECT_FALSE(r.record.has_value()) << c.what;
        EXPECT_TRUE(r.error.starts_with(c.error)) << c.what << ": " << r.error;
    }
}

TEST_F(RecordTables, ALastLineCutShortIsLeftOutAndSaid) {
    const std::vector<MoveCode> moves = some_moves(5, 4);
    const std::string good = person_record(moves, false);
    const std::string cut = good.substr(0, good.size() - 20);
    const RecordRead r = read_record(cut);
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.record->turns.size(), 3u);
    EXPECT_TRUE(r.warning.starts_with("line 5: cut short")) << r.warning;
    EXPECT_EQ(r.record->kept_bytes, good.rfind('\n', good.size() - 2) + 1);
    // Cut inside a line that is not the last is damage, not an interruption.
    const RecordRead damaged =
        read_record(replace_once(good, line_of(good, 3), line_of(good, 3).substr(0, 30)));
    EXPECT_FALSE(damaged.record.has_value());
}

TEST(JsonReader, ValuesNumbersAndErrors) {
    const JsonParse p =
        parse_json(R"( {"a":[1,-2.5e3,{"b":null}],"s":"x\"\u00e9","t":true,"f":9.99999975e-05} )");
    ASSERT_TRUE(p.value) << p.error;
    // A number keeps its text as written and is converted only when asked for; whole gives nothing
    // when the value is outside the range, as 1 is for 2 to 3.
    EXPECT_EQ(p.value->find("a")->items[1].text, "-2.5e3");
    EXPECT_EQ(p.value->find("a")->items[0].whole(0, 1), 1);
    EXPECT_EQ(p.value->find("a")->items[0].whole(2, 3), std::nullopt);
    EXPECT_TRUE(p.value->find("a")->items[2].find("b")->is_null());
    EXPECT_EQ(p.value->find("s")->text, "x\"\xc3\xa9");
    // Nine significant digits are enough to bring back the same float.
    EXPECT_EQ(p.value->find("f")->as_float(), 0.0001f);
    // Among these are a trailing comma, a leading zero, a point without digits, a raw control
    // character, text after the value and arrays nested too deeply.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "01", "1.", "\"\x01\"", "{} x", "nul",
                            "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]"}) {
        EXPECT_FALSE(parse_json(bad).value) << bad;
    }
}

}  // namespace
