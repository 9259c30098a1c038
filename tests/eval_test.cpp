#include "board/eval.h"

#include <gtest/gtest.h>

namespace {

class LineEvaluation : public testing::Test {
  protected:
    static void SetUpTestSuite() { build_eval_tables(); }
};

TEST_F(LineEvaluation, TableRows) {
    struct Row {
        Line line;
        float score;
        float heur;
    };
    const Row rows[] = {
        {0x0000, 0, 60000},        // four empty cells, the corner in cell 0
        {0x4321, 68, 33000},       // corner in cell 3, three pairs, increasing
        {0x1234, 68, 33000},       // corner in cell 0, three pairs, decreasing
        {0x3210, 20, 43000},       // the empty cell counts as rank 0 for pairs and order
        {0x0001, 0, 51000},        // an empty cell next to a rank 1 makes a pair
        {0x1010, 0, 23000},        // largest rank first in cell 1: no corner
        {0x5050, 256, 20000},      // no pairs: ranks 0 and 5 differ by 5
        {0x3321, 36, 2000},        // largest rank first in cell 2: no corner
        {0x1233, 36, 22000},       // its mirror has the corner in cell 0
        {0xFFFF, 1835008, 20000},  // equal ranks are neither pairs nor ordered
        {0x0100, 0, 32000},        // 0,0,1,0: three empty cells, two pairs, no corner
        {0xF000, 458752, 50000},   // 0,0,0,15: corner in cell 3
    };
    for (const Row& r : rows) {
        EXPECT_EQ(score_line_table[r.line], r.score) << std::hex << r.line;
        EXPECT_EQ(heur_line_table[r.line], r.heur) << std::hex << r.line;
    }
}

// Whole thousands no higher than 60,000 and scores no higher than four rank-15 tiles: that is
// what keeps every sum of board_heur and board_score exact in a float.
TEST_F(LineEvaluation, EntriesStayInTheirRange) {
    for (unsigned l = 0; l < 65536; ++l) {
        const float h = heur_line_table[l];
        ASSERT_TRUE(h >= 0 && h <= 60000 && static_cast<int>(h) % 1000 == 0) << l << ": " << h;
        const float s = score_line_table[l];
        ASSERT_TRUE(s >= 0 && s <= 1835008 && s == static_cast<int>(s)) << l << ": " << s;
    }
}

TEST_F(LineEvaluation, BoardEvaluations) {
    struct BoardCase {
        Board board;
        float score;
        float heur;
    };
    const BoardCase cases[] = {
        {0, 0, 580000},           {0x1, 0, 562000},
        {0x20002, 8, 540000},      // rows count each tile once, columns not at all
        {0x10002, 4, 543000},      // the column reads row 0 as cell 0: 2,1,0,0
        {0x100020000, 4, 523000},  // column 0 holds 0,2,1,0: no corner
    };
    for (const BoardCase& c : cases) {
        EXPECT_EQ(board_score(c.board), c.score) << std::hex << c.board;
        EXPECT_EQ(board_heur(c.board), c.heur) << std::hex << c.board;
    }
}

}  // namespace
