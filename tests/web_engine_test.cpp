// The web page's engine through its C functions, as the page calls them (natively here; under
// node scripts/wasm_check.sh sets the WebAssembly build against the program).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/json_reader.h"
#include "subprocess.h"
#include "web/engine.h"

namespace {

JsonValue parsed(const char* text) {
    JsonParse p = parse_json(text);
    EXPECT_TRUE(p.value) << text;
    return p.value ? *p.value : JsonValue{};
}

// The text with every "ms" figure as '#'.
std::string without_ms(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t ms; (ms = text.find("\"ms\":", at)) != std::string_view::npos;) {
        out.append(text.substr(at, ms + 5 - at)) += '#';
        at = std::min(text.find_first_not_of("0123456789", ms + 5), text.size());
    }
    return out.append(text.substr(at));
}

std::string program(std::vector<std::string> args) {
    RunOptions o;
    o.args = std::move(args);
    o.stdin_file = "/dev/null";
    const RunResult r = run_process(TILEMIND_BINARY, o);
    return r.out.substr(0, r.out.find("\r\n"));
}

TEST(WebEngine, AnalysesAreTheProgramsAndBadBoardsAreItsErrors) {
    EXPECT_STREQ(tm_version(), "{\"version\":\"" TILEMIND_VERSION "\"}");
    for (const char* board :
         {"0x10002", " 2 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 ", "0x3434434334343403"}) {
        EXPECT_EQ(without_ms(tm_analyse(board)), without_ms(program({"analyse", "--json", board})))
            << board;
    }
    EXPECT_STREQ(tm_analyse("0x1g"),
                 "{\"error\":\"analyse: Board '0x1g': 'g' is not a hexadecimal digit\"}");
}

TEST(WebEngine, AGamePlayedTakenBackAndWrittenReadsBackAsItsRecord) {
    JsonValue state = parsed(tm_new_game(0));
    EXPECT_EQ(state.find("board")->text, "0x10002");
    EXPECT_FALSE(parsed(tm_undo()).find("can_undo")->boolean);
    // The engine's move with its hint, then a person's move that changes nothing.
    const std::string hint = tm_analyse("0x10002");
    state = parsed(tm_move(3, 1, hint.c_str()));
    EXPECT_TRUE(state.find("moved")->boolean);
    EXPECT_EQ(state.find("turn")->whole(0, 9), 2);
    const std::string board = state.find("board")->text;
    state = parsed(tm_move(3, 0, ""));
    EXPECT_FALSE(state.find("moved")->boolean);
    EXPECT_EQ(state.find("board")->text, board);
    // A hint of another Board is refused and plays nothing.
    EXPECT_STREQ(
        tm_move(0, 1, hint.c_str()),
        ("{\"error\":\"the analysis is of the Board 0x10002, not of " + board + "\"}").c_str());
    EXPECT_EQ(parsed(tm_state()).find("turn")->whole(0, 9), 2);

    const std::string record = parsed(tm_record()).find("record")->text;
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2);
    const JsonValue loaded = parsed(tm_load_record(record.c_str()));
    ASSERT_TRUE(loaded.find("ok")->boolean);
    ASSERT_EQ(loaded.find("turns")->items.size(), 1u);
    const JsonValue& turn = loaded.find("turns")->items[0];
    EXPECT_EQ(turn.find("by")->text, "engine");
    // The turn keeps the hint's ratings, as the hint gave them.
    const JsonValue* analysis = turn.find("analysis");
    EXPECT_EQ(analysis->find("best")->text, "right");
    EXPECT_EQ(analysis->find("ratings")->items[3].find("rating")->text, "496241.906");
    EXPECT_EQ(parsed(tm_undo()).find("board")->text, "0x10002");

    const JsonValue refused = parsed(tm_load_record("{\"record\":\"other\"}\n"));
    EXPECT_FALSE(refused.find("ok")->boolean);
    EXPECT_TRUE(refused.find("error")->text.starts_with("line 1: not a record of tilemind"));
    EXPECT_EQ(parsed(tm_state()).find("board")->text, "0x10002");
}

}  // namespace
