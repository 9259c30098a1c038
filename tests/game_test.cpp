#include "game/game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/eval.h"
#include "board/moves.h"
#include "board/view.h"
#include "capture.h"
#include "game/random.h"
#include "runtime/console.h"

namespace {

// The first seeds from 0 and the draw of 9 that each of them gives.
TEST(RandomSource, SeedSequenceFromZero) {
    generator_seed = 0;
    const std::uint32_t seeds[] = {1, 134775814, 3698175007, 870078620};
    const std::uint32_t draws[] = {0, 0, 7, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(random_below(9), draws[i]) << i;
        EXPECT_EQ(generator_seed, seeds[i]) << i;
    }
}

TEST(RandomSource, DrawsCoverZeroToNMinusOne) {
    generator_seed = 0;
    EXPECT_EQ(random_below(1), 0u);
    EXPECT_EQ(generator_seed, 1u);  // a draw of 1 still advances the seed
    generator_seed = 0xFFFFFFFF;    // next seed 4160191484, near the top
    EXPECT_EQ(random_below(16), 15u);
}

TEST(RandomSource, TileRanks) {
    generator_seed = 0;
    // Draws 0, 0, 7, 1: a 4 only for a draw of 0.
    const int ranks[] = {2, 2, 1, 1};
    for (const int r : ranks) EXPECT_EQ(random_tile_rank(), r);
}

TEST(RandomSource, OpeningBoard) {
    generator_seed = 0;
    EXPECT_EQ(opening_board(), 0x10002u);
    EXPECT_EQ(generator_seed, 870078620u);  // rank, cell, rank, cell
}

TEST(RandomSource, TileGoesToTheDrawnEmptyCell) {
    struct Case {
        std::uint32_t seed;  // the draw comes from the seed after this one
        Board board;
        int rank;
        Board result;
    };
    const Case cases[] = {
        {134775814, 0, 1, 0x0010000000000000},                   // 13 of 16: cell 13
        {134775814, 0xFFFF, 2, 0x020000000000FFFF},              // 10 of 12: cell 14
        {134775814, 0x0F0F0F0F0F0F0F0F, 3, 0x0F3F0F0F0F0F0F0F},  // 6 of 8: cell 13
        {0, 0xFFFFFFFFFFFF0FFF, 1, 0xFFFFFFFFFFFF1FFF},          // the one empty cell
    };
    for (const Case& c : cases) {
        generator_seed = c.seed;
        EXPECT_EQ(insert_tile_rand(c.rank, c.board), c.result) << std::hex << c.board;
        EXPECT_NE(generator_seed, c.seed);
    }
}

TEST(RandomSource, FullBoardGetsNoTileAndNoDraw) {
    generator_seed = 5;
    OutputCapture out;
    EXPECT_EQ(insert_tile_rand(1, 0x1212212112122121), 0x1212212112122121u);
    EXPECT_EQ(out.text(), "insert_tile_rand:no open spots!\r\n");
    EXPECT_EQ(generator_seed, 5u);
}

// The chooser's script and what it was shown; plain globals, as a MoveChooser binds nothing.
std::vector<std::int32_t> script;
std::size_t script_at;
std::vector<Board> shown;

std::int32_t scripted_chooser(Board b) {
    shown.push_back(b);
    return script_at < script.size() ? script[script_at++] : -1;
}

std::vector<std::int32_t> played;

std::int32_t first_legal_chooser(Board b) {
    shown.push_back(b);
    // The tiles add up to 2 or 4 more after every move, so a game ends (this one within a few
    // hundred moves); a faulty loop might not.
    if (shown.size() > 100000) {
        ADD_FAILURE() << "the game does not end";
        return -1;
    }
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) {
            played.push_back(code);
            return code;
        }
    }
    ADD_FAILURE() << "asked for a move on a Board without one: " << std::hex << b;
    return -1;
}

class GameLoop : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
    void SetUp() override {
        generator_seed = 0;
        shown.clear();
        played.clear();
        script_at = 0;
    }
    std::string play(std::vector<std::int32_t> codes) {
        script = std::move(codes);
        OutputCapture out;
        run_game(scripted_chooser);
        return out.text();
    }
};

const std::string opening_turn = "Move 1 , current score=4, 0\r\n";
const std::string opening_end =
    "   4    0    0    0\r\n"
    "   2    0    0    0\r\n"
    "   0    0    0    0\r\n"
    "   0    0    0    0\r\n"
    "Game Over. Your score is 4. The hightest rank you achieved was 2.\r\n";

TEST_F(GameLoop, NegativeCodeEndsTheGameAfterItsTurnLine) {
    EXPECT_EQ(play({-1}), opening_turn + opening_end);
    EXPECT_EQ(shown, std::vector<Board>{0x10002});
    EXPECT_EQ(generator_seed, 870078620u);  // the opening's draws only
}

// Up and left leave the opening unchanged; 4 is no move at all.
TEST_F(GameLoop, IllegalMoveAsksAgainWithTheSameTurnLine) {
    const std::string illegal = opening_turn + "Illegal move!\r\n";
    EXPECT_EQ(play({move_up, move_left, 4, -1}),
              illegal + illegal + illegal + opening_turn + opening_end);
    EXPECT_EQ(shown, std::vector<Board>(4, 0x10002));
    EXPECT_EQ(generator_seed, 870078620u);
}

TEST_F(GameLoop, PlayedMoveDrawsATileAndCountsTheMove) {
    // Down makes 0x0001000200000000; the draws then give a 2 in cell 10.
    EXPECT_EQ(play({move_down, -1}), opening_turn + "\r\n" +
                                         "Move 2 , current score=4, 0\r\n"
                                         "   0    0    0    0\r\n"
                                         "   0    0    0    0\r\n"
                                         "   4    0    2    0\r\n"
                                         "   2    0    0    0\r\n"
                                         "Game Over. Your score is 4. The hightest rank you "
                                         "achieved was 2.\r\n");
    EXPECT_EQ(shown, (std::vector<Board>{0x10002, 0x0001010200000000}));
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "text after the last CR LF";
    return lines;
}

Board parse_grid(const std::vector<std::string>& lines, std::size_t first) {
    Board b = 0;
    for (int r = 0; r < 4; ++r) {
        std::istringstream in(lines.at(first + r));
        for (int c = 0; c < 4; ++c) {
            int value = 0;
            in >> value;
            int rank = 0;
            while (value > 1) value >>= 1, ++rank;
            b = with_rank(b, 4 * r + c, rank);
        }
    }
    return b;
}

std::string turn_line(int number, float score, std::int32_t penalty) {
    return "Move " + std::to_string(number) +
           " , current score=" + std::to_string(static_cast<long>(score) - penalty) + ", " +
           std::to_string(penalty);
}

// A whole game: each turn line against a penalty kept from the tiles that actually appeared,
// and the end once no move is left, without a turn line for the last Board.
TEST_F(GameLoop, WholeGameKeepsThePenaltyForSpawnedFours) {
    OutputCapture out;
    run_game(first_legal_chooser);
    const std::vector<std::string> lines = split_lines(out.text());
    ASSERT_GE(shown.size(), 2u);
    ASSERT_EQ(lines.size(), 2 * shown.size() + 5);

    std::int32_t penalty = 0;
    int fours = 0;
    for (std::size_t t = 0; t <= shown.size(); ++t) {
        const Board board = t < shown.size() ? shown[t] : parse_grid(lines, 2 * t);
        if (t > 0) {
            // Exactly one new tile, a 2 or a 4, in a cell that the move left empty.
            const Board moved = apply_move(shown[t - 1], played[t - 1]);
            const Board tile = board ^ moved;
            ASSERT_EQ(tile & moved, 0u) << t;
            ASSERT_EQ(empty_cell_count(tile), 15) << t;
            ASSERT_TRUE(max_rank(tile) == 1 || max_rank(tile) == 2) << t;
            if (max_rank(tile) == 2) penalty += 4, ++fours;
            EXPECT_EQ(lines[2 * t - 1], "") << t;
        }
        if (t < shown.size()) {
            EXPECT_EQ(lines[2 * t],
                      turn_line(static_cast<int>(t) + 1, board_score(board), penalty));
        }
    }
    EXPECT_GT(fours, 0) << "no 4 was spawned: the penalty went untested";

    const Board last = parse_grid(lines, 2 * shown.size());
    for (MoveCode code = 0; code < 4; ++code) EXPECT_EQ(apply_move(last, code), last) << code;
    EXPECT_EQ(lines.back(), "Game Over. Your score is " +
                                std::to_string(static_cast<long>(board_score(last)) - penalty) +
                                ". The hightest rank you achieved was " +
                                std::to_string(max_rank(last)) + ".");
    EXPECT_GE(max_rank(last), 3);  // the rank is an exponent: a value would be 8 or more
}

// The game of first_legal_chooser, whole and stopped after `limit` moves.
class TurnLimit : public GameLoop {
  protected:
    std::string game(std::int32_t limit) {
        generator_seed = 0;
        shown.clear();
        played.clear();
        OutputCapture out;
        run_game(first_legal_chooser, limit);
        return out.text();
    }
};

TEST_F(TurnLimit, StopsWithTheFinalGridAndALineThatSaysSo) {
    const std::string whole = game(no_turn_limit);
    const std::vector<Board> whole_shown = shown;
    ASSERT_GT(whole_shown.size(), 3u);
    const struct {
        std::int32_t limit;
        const char* turns;
    } cases[] = {{0, "0 turns"}, {1, "1 turn"}, {3, "3 turns"}};
    for (const auto& c : cases) {
        const std::string stopped = game(c.limit);
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.limit)) << c.limit;
        // Everything up to the turn line that the limit leaves out is the whole game's.
        const std::string next_turn = "Move " + std::to_string(c.limit + 1) + " , current score=";
        const std::size_t cut = whole.find(next_turn);
        ASSERT_NE(cut, std::string::npos);
        EXPECT_EQ(stopped.substr(0, cut), whole.substr(0, cut)) << c.limit;
        const std::string turn_line = whole.substr(cut, whole.find("\r\n", cut) - cut);
        const std::size_t comma = turn_line.find(',', next_turn.size());
        const std::string score = turn_line.substr(next_turn.size(), comma - next_turn.size());
        const Board board = whole_shown[static_cast<std::size_t>(c.limit)];
        OutputCapture grid;
        show_board(board);
        EXPECT_EQ(stopped.substr(cut), grid.text() + "Stopped after " + c.turns +
                                           ". Your score is " + score +
                                           ". The hightest rank you achieved was " +
                                           std::to_string(max_rank(board)) + ".\r\n")
            << c.limit;
    }
    // A limit that the game does not reach changes nothing: the game is over first.
    EXPECT_EQ(game(static_cast<std::int32_t>(whole_shown.size())), whole);
    EXPECT_EQ(game(1000000), whole);
}

// A rated chooser that plays the first legal move and rates each legal move by its code.
std::int32_t first_legal_rated(Board b, TurnRatings& ratings) {
    ratings = TurnRatings{};
    for (MoveCode code = 3; code >= 0; --code) {
        if (apply_move(b, code) != b) ratings[code] = Rating{code + 1.0f, code, 0, 0};
    }
    return first_legal_chooser(b);
}

std::int32_t illegal_then_stop_rated(Board, TurnRatings& ratings) {
    ratings = TurnRatings{};
    return script_at < script.size() ? script[script_at++] : -1;
}

TEST_F(GameLoop, JsonTraceHasOneObjectPerTurnAndTheResult) {
    OutputCapture out;
    run_game_json(first_legal_rated, 2);
    std::vector<std::string> lines = split_lines(out.text());
    ASSERT_EQ(lines.size(), 4u);
    // The record's first object: the seed, and the settings that decide the figures.
    EXPECT_EQ(lines[0], "{\"record\":\"tilemind\",\"version\":\"" TILEMIND_VERSION
                        "\",\"depth\":8,\"cache_depth\":6,"
                        "\"probability_floor\":9.99999975e-05,\"seed\":0}");
    lines.erase(lines.begin());
    const std::string opening_ratings =
        "\"ratings\":[{\"move\":\"up\",\"rating\":0,\"moves_tried\":0,\"cache_hits\":0,\"ms\":0},"
        "{\"move\":\"down\",\"rating\":2,\"moves_tried\":1,\"cache_hits\":0,\"ms\":0},"
        "{\"move\":\"left\",\"rating\":0,\"moves_tried\":0,\"cache_hits\":0,\"ms\":0},"
        "{\"move\":\"right\",\"rating\":4,\"moves_tried\":3,\"cache_hits\":0,\"ms\":0}]";
    EXPECT_EQ(lines[0],
              "{\"turn\":1,\"score\":4,\"penalty\":0,\"board\":\"0x10002\","
              "\"heur\":543000,\"actual\":4," +
                  opening_ratings + ",\"best\":\"down\",\"move\":\"down\",\"by\":\"engine\"}");
    EXPECT_TRUE(lines[1].starts_with(
        "{\"turn\":2,\"score\":4,\"penalty\":0,\"board\":\"0x1010200000000\","))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with("{\"result\":\"stopped\",\"turns\":2,")) << lines[2];
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(GameLoop, JsonTraceOfAnIllegalMoveAndAnEndedGame) {
    script = {move_up, -1};
    OutputCapture out;
    run_game_json(illegal_then_stop_rated);
    std::vector<std::string> lines = split_lines(out.text());
    ASSERT_EQ(lines.size(), 5u);
    lines.erase(lines.begin());
    EXPECT_TRUE(lines[0].starts_with("{\"turn\":1,") &&
                lines[0].ends_with(",\"best\":\"up\",\"move\":\"up\",\"by\":\"engine\"}"))
        << lines[0];
    EXPECT_EQ(lines[1], "{\"turn\":1,\"illegal_move\":0}");
    EXPECT_TRUE(lines[2].starts_with("{\"turn\":1,") &&
                lines[2].ends_with(",\"best\":null,\"move\":null,\"by\":\"engine\"}"))
        << lines[2];
    EXPECT_EQ(lines[3],
              "{\"result\":\"game over\",\"turns\":0,\"score\":4,\"highest_rank\":2,"
              "\"board\":\"0x10002\"}");
}

}  // namespace
