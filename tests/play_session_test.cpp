// A game played move by move outside the terminal (the web page's engine): moves, moves taken
// back with the random source, the record it keeps and reads, and the JSON that it answers in.
#include "game/play_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_text.h"
#include "board/eval.h"
#include "board/moves.h"
#include "game/json_trace.h"
#include "game/session_json.h"
#include "subprocess.h"

namespace {

// SetUpTestSuite runs once, before the first TEST_F of this fixture, so the tables stand ready for
// each game that the tests below play. The plain TEST cases further down get nothing from it.
struct PlaySessionTest : testing::Test {
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
};

// The first move of up, left, down, right that changes the Board, or -1.
MoveCode first_legal(Board b) {
    // Up, down, left and right have the codes 0, 1, 2 and 3, hence the odd order. What matters to
    // the tests is that the choice depends on the Board alone: after an undo the same Board gives
    // the same move again.
    for (MoveCode m : {0, 2, 1, 3}) {
        if (apply_move(b, m) != b) return m;
    }
    return -1;
}

// The program's output is compared with record_text(), which holds no CR, so the CRs must go from
// the output first.
std::string without_cr(std::string text) {
    std::erase(text, '\r');
    return text;
}

TEST_F(PlaySessionTest, MovesTakenBackRewindTheTilesAndAMoveThatChangesNothingIsNotPlayed) {
    PlaySession s;
    s.new_game(5);
    const Position opening = s.now();
    EXPECT_EQ(opening.board, opening_position(5).board);
    EXPECT_FALSE(s.can_undo());
    EXPECT_FALSE(s.undo());
    EXPECT_EQ(s.last_move(), -1);
    EXPECT_EQ(s.new_tile(), -1);

    // boards[i] is the Board after i moves, with the opening at 0. After six moves, two undos must
    // therefore lead to boards[4], and replaying them to boards[6].
    std::vector<Board> boards{opening.board};
    for (int i = 0; i < 6; ++i) {
        const MoveCode m = first_legal(s.now().board);
        const Board moved = apply_move(s.now().board, m);
        ASSERT_TRUE(s.play(m, Chooser::person, nullptr));
        EXPECT_EQ(s.last_move(), m);
        // The new tile stands where the move left the cell empty, and it is the only change.
        const int k = s.new_tile();
        // This has to stop the test on failure: a k of -1 would make the shift below undefined.
        ASSERT_GE(k, 0);
        EXPECT_EQ(rank_at(moved, k), 0);
        // The mask clears the four bits of cell k, for example 0xF000 for k = 3. As that cell is
        // empty in `moved`, equality means that the other fifteen cells are untouched.
        EXPECT_EQ(s.now().board & ~(Board{15} << (4 * k)), moved);
        boards.push_back(s.now().board);
    }
    // A move that changes nothing: the same position, nothing recorded.
    for (MoveCode m = 0; m < 4; ++m) {
        if (apply_move(s.now().board, m) != s.now().board) continue;
        const Position before = s.now();
        EXPECT_FALSE(s.play(m, Chooser::person, nullptr));
        EXPECT_EQ(s.now().board, before.board);
        EXPECT_EQ(s.turns().size(), 6u);
    }
    // A code outside 0 to 3 is refused with false, just like a move that changes nothing.
    EXPECT_FALSE(s.play(7, Chooser::person, nullptr));

    // Two moves back and the same two again: the same tiles fall, as the random source rewinds.
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.now().board, boards[4]);
    EXPECT_EQ(s.now().moves, 4);
    // The moves are now credited to the engine instead of a person, and the same tiles must still
    // fall: who chose a move has no influence on the random source.
    for (int i = 0; i < 2; ++i) s.play(first_legal(s.now().board), Chooser::engine, nullptr);
    EXPECT_EQ(s.now().board, boards[6]);
    // The loop needs no body: undo() returns false at the opening, where nothing is left to take
    // back.
    while (s.undo()) {
    }
    EXPECT_EQ(s.now().board, opening.board);
    EXPECT_EQ(s.now().seed, opening.seed);
}

TEST_F(PlaySessionTest, TheRecordReadsBackAndAGameOverEndsWithItsResultOnce) {
    PlaySession s;
    s.new_game(3);
    TurnRatings ratings{};
    // The index is the move code, here down. 2.5 has an exact binary and decimal form, so the
    // value can be compared for equality after its trip through text.
    ratings[1] = {2.5f, 40, 3, 0};
    int played = 0;
    // over() must turn true as soon as no move changes the Board, or this loop would not end.
    while (!s.over()) {
        // Turn index 0 is a person's, index 1 the engine's with ratings, index 2 a person's
        // without. The checks on the record read back rely on this pattern.
        s.play(first_legal(s.now().board), played % 2 == 0 ? Chooser::person : Chooser::engine,
               played == 1 ? &ratings : nullptr);
        ++played;
    }
    const std::string text = s.record_text();
    EXPECT_TRUE(text.starts_with(record_start_json(3) + "\n"));
    EXPECT_TRUE(text.ends_with("\n" + record_end_json(s.now(), false) + "\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);

    const RecordRead r = read_record(text);
    ASSERT_TRUE(r.record) << r.error;
    EXPECT_EQ(r.record->stopped, false);
    ASSERT_EQ(r.record->turns.size(), s.turns().size());
    EXPECT_EQ(r.record->turns[1].by, Chooser::engine);
    ASSERT_TRUE(r.record->turns[1].ratings);
    EXPECT_EQ((*r.record->turns[1].ratings)[1].value, 2.5f);
    EXPECT_FALSE(r.record->turns[2].ratings);

    // Taken back from the end, the game goes on and the result is gone.
    ASSERT_TRUE(s.undo());
    EXPECT_FALSE(s.over());
    EXPECT_EQ(s.record_text().find("\"result\""), std::string::npos);
}

TEST_F(PlaySessionTest, TheProgramsTraceLoadsAndWritesItselfBackToGoOnFromItsLastTurn) {
    RunOptions o;
    o.args = {"--json", "--seed", "7", "--turns", "12", "--no-wait"};
    o.stdin_file = "/dev/null";
    const RunResult run = run_process(TILEMIND_BINARY, o);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string trace = without_cr(run.out);

    PlaySession s;
    // The text put in beforehand shows that a load without a warning clears the string instead of
    // leaving it alone.
    std::string warning = "left over";
    // load() answers with the error, empty on success. It gets the raw output, so it also has to
    // cope with any CR before a line break.
    ASSERT_EQ(s.load(run.out, warning), "");
    EXPECT_EQ(warning, "");
    EXPECT_EQ(s.seed(), 7u);
    ASSERT_EQ(s.turns().size(), 12u);
    EXPECT_EQ(s.turns()[0].by, Chooser::engine);
    // The game stopped at its turn limit goes on: the record is the trace without its result.
    const std::string without_result = trace.substr(0, trace.rfind("{\"result\""));
    // The comparison covers every byte, so whatever the trace says of a turn, analysis included,
    // must survive reading and writing.
    EXPECT_EQ(s.record_text(), without_result);
    EXPECT_TRUE(s.can_undo());
    EXPECT_EQ(s.now().moves, 12);
    ASSERT_TRUE(s.play(first_legal(s.now().board), Chooser::person, nullptr));
    EXPECT_EQ(s.turns().size(), 13u);

    // A record that does not read leaves the game as it was, with the reader's error.
    const Position now = s.now();
    const std::string bad = without_result.substr(0, without_result.find("\n") + 1) +
                            "{\"turn\":2,\"score\":0,\"penalty\":0,\"board\":\"0x1\"}\n";
    EXPECT_EQ(s.load(bad, warning), read_record(bad).error);
    EXPECT_TRUE(s.load(bad, warning).starts_with("line 2: turn 1: "));
    EXPECT_EQ(s.now().board, now.board);
    EXPECT_EQ(s.turns().size(), 13u);
    // A new game starts afresh.
    s.new_game(7);
    EXPECT_EQ(s.turns().size(), 0u);
    EXPECT_EQ(s.now().board, opening_position(7).board);
}

TEST_F(PlaySessionTest, TheStateAndTheTurnsAnswerInJson) {
    PlaySession s;
    // A session is playable without new_game(): it starts with seed 0. Cells are ranks, lowest
    // four bits first, so 0x10002 gives 2 in cell 0 and 1 in cell 4. "turn" is the turn to be
    // played, 1 before any move and 3 after two.
    EXPECT_EQ(session_state_json(s, false),
              "{\"seed\":0,\"turn\":1,\"board\":\"0x10002\",\"cells\":[2,0,0,0,1,0,0,0,0,0,0,0,0,"
              "0,0,0],\"score\":\"4\",\"over\":false,\"moved\":false,\"last_move\":-1,"
              "\"new_tile\":-1,\"can_undo\":false}");
    TurnRatings ratings{};
    ratings[3] = {496241.906f, 5644, 8980, 1};
    ASSERT_TRUE(s.play(move_right, Chooser::engine, &ratings));
    ASSERT_TRUE(s.play(move_up, Chooser::person, nullptr));
    const std::string state = session_state_json(s, true);
    EXPECT_TRUE(state.starts_with("{\"seed\":0,\"turn\":3,\"board\":\"" + board_hex(s.now().board) +
                                  "\",\"cells\":["))
        << state;
    EXPECT_TRUE(state.ends_with(",\"over\":false,\"moved\":true,\"last_move\":0,\"new_tile\":" +
                                std::to_string(s.new_tile()) + ",\"can_undo\":true}"))
        << state;

    // A turn shows the Board before its move, so this is still the opening although two moves have
    // been played.
    EXPECT_EQ(session_turn_json(s.turns()[0]),
              "{\"turn\":1,\"board\":\"0x10002\",\"cells\":[2,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0],"
              "\"score\":\"4\",\"move\":3,\"by\":\"engine\",\"analysis\":" +
                  json_analysis(0x10002, ratings, move_right) + "}");
    EXPECT_TRUE(session_turn_json(s.turns()[1]).ends_with(",\"by\":\"person\",\"analysis\":null}"));

    const std::string loaded = session_loaded_json(s, "line 9: cut \"short\"");
    EXPECT_TRUE(
        loaded.starts_with("{\"ok\":true,\"seed\":0,\"warning\":\"line 9: cut \\\"short\\\""
                           "\",\"turns\":[" +
                           session_turn_json(s.turns()[0]) + ','))
        << loaded;
    // The state inside a loaded answer has "moved" false, even though the session has a last move.
    EXPECT_TRUE(loaded.ends_with("],\"state\":" + session_state_json(s, false) + "}"));
}

TEST(SessionJson, AnAnalysisIsReadForItsOwnBoardOnly) {
    TurnRatings ratings{};
    // The ratings left at zero, for moves 0 and 2, must come back as well: the loop below compares
    // all four.
    ratings[1] = {491947.656f, 6088, 8962, 8};
    ratings[3] = {496241.906f, 5644, 8980, 1};
    const std::string text = json_analysis(0x10002, ratings, move_right);
    const AnalysisRead good = read_analysis(text, 0x10002);
    ASSERT_TRUE(good.ratings) << good.error;
    for (MoveCode m = 0; m < 4; ++m) {
        const auto i = static_cast<std::size_t>(m);
        EXPECT_EQ((*good.ratings)[i].value, ratings[i].value);
        EXPECT_EQ((*good.ratings)[i].moves_tried, ratings[i].moves_tried);
        EXPECT_EQ((*good.ratings)[i].ms, ratings[i].ms);
    }
    // The third case lacks both a Board and ratings, yet the error is about the Board, so that is
    // looked at first. The fourth names the right Board and fails on its empty list alone.
    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {text.substr(0, 40), "the analysis is not a JSON object"},
        {"[1]", "the analysis is not a JSON object"},
        {"{\"ratings\":[]}", "the analysis names no Board"},
        {"{\"board\":\"0x10002\",\"ratings\":[]}", "the analysis has no four ratings that read"},
    };
    for (const auto& c : bad) {
        const AnalysisRead r = read_analysis(c.text, 0x10002);
        EXPECT_FALSE(r.ratings) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    // This text is well formed and was accepted above. Only the Board asked for differs, and the
    // error names both.
    EXPECT_EQ(read_analysis(text, 0x20002).error,
              "the analysis is of the Board 0x10002, not of 0x20002");
}

TEST(SessionJson, StringsAreEscapedForJson) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"plain 'text'", "\"plain 'text'\""},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        {"line\nline\r\n", "\"line\\nline\\r\\n\""},
        {std::string("\t\x01\x1f", 3), "\"\\u0009\\u0001\\u001f\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
    EXPECT_EQ(json_error("x \"y\""), "{\"error\":\"x \\\"y\\\"\"}");
    EXPECT_EQ(json_not_ok("line 1: z"), "{\"ok\":false,\"error\":\"line 1: z\"}");
}

}  // namespace
