/*
 * Checks the JSON text that the trace functions give for fixed inputs: first how a number is
 * written, then whole objects for an analysis, a turn, an illegal move and a result. The objects
 * are compared as complete strings, so a change in key order, spacing or number format fails here.
 */
#include "game/json_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/eval.h"
#include "board/moves.h"

namespace {

TEST(JsonTrace, NumbersHaveNineSignificantDigitsAndAPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {491947.65625f, "491947.656"},  // the float's exact value, rounded to 9 digits
        {496241.90625f, "496241.906"},
        {390205.96875f, "390205.969"},
        {0.000001f, "9.99999997e-07"},  // the float nearest 1e-6, not 1e-6
        {0, "0"},
        {543000, "543000"},
        {-4, "-4"},
        {0.5, "0.5"},
        {123456789, "123456789"},
        {1234567891, "1.23456789e+09"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.text) << c.value;
}

class JsonLines : public testing::Test {
  protected:
    // No heur or actual figure is passed to json_analysis, only the board, so the tables must be
    // built before the tests run.
    static void SetUpTestSuite() {
        build_move_tables();
        build_eval_tables();
    }
};

// Up and left keep their defaults, which must print as zeros. The 4000000000 ms is above
// 2147483647, so a signed 32-bit conversion would show up.
TurnRatings opening_ratings() {
    TurnRatings r;
    r[move_down] = Rating{491947.65625f, 6088, 8962, 3};
    r[move_right] = Rating{496241.90625f, 5644, 8980, 4000000000u};
    return r;
}

// Stops right after the best key, so that each test appends a quoted move name or a bare null.
const std::string opening_fields =
    "\"board\":\"0x10002\",\"heur\":543000,\"actual\":4,\"ratings\":["
    "{\"move\":\"up\",\"rating\":0,\"moves_tried\":0,\"cache_hits\":0,\"ms\":0},"
    "{\"move\":\"down\",\"rating\":491947.656,\"moves_tried\":6088,\"cache_hits\":8962,\"ms\":3},"
    "{\"move\":\"left\",\"rating\":0,\"moves_tried\":0,\"cache_hits\":0,\"ms\":0},"
    "{\"move\":\"right\",\"rating\":496241.906,\"moves_tried\":5644,\"cache_hits\":8980,"
    "\"ms\":4000000000}],\"best\":";

TEST_F(JsonLines, AnalysisAndTurnInAFixedKeyOrder) {
    EXPECT_EQ(json_analysis(0x10002, opening_ratings(), move_right),
              "{" + opening_fields + "\"right\"}");
    EXPECT_EQ(json_analysis(0x10002, opening_ratings(), -1), "{" + opening_fields + "null}");
    EXPECT_EQ(json_turn({7, 1000.0L, 12}, 0x10002, opening_ratings(), move_right),
              "{\"turn\":7,\"score\":1000,\"penalty\":12," + opening_fields + "\"right\"}");
}

TEST_F(JsonLines, IllegalMoveAndResult) {
    // Code 4 is outside the moves 0 to 3, so the code is written as a number, not a name.
    EXPECT_EQ(json_illegal(3, 4), "{\"turn\":3,\"illegal_move\":4}");
    // The figures come from the record, not the board: rank 13 is printed although 0x10002 holds
    // no rank above 2.
    EXPECT_EQ(json_result({false, 6418, 156308.0L, 13}, 0x10002),
              "{\"result\":\"game over\",\"turns\":6418,\"score\":156308,\"highest_rank\":13,"
              "\"board\":\"0x10002\"}");
    EXPECT_EQ(json_result({true, 1, 4.0L, 2}, 0x100010002000),
              "{\"result\":\"stopped\",\"turns\":1,\"score\":4,\"highest_rank\":2,"
              "\"board\":\"0x100010002000\"}");
}

}  // namespace
