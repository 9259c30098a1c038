// The search memos with tables of two slots, so that entries collide and replace each other.
#include <gtest/gtest.h>

#include "search/search_memo.h"

namespace {

TEST(PureMemo, GivesOnlyTheValueOfItsOwnBoard) {
    PureMemo<1> memo;
    const Board boards[] = {0x10002, 0x20001, 0x30003, 0x1234, 0x4321};
    for (const Board b : boards) EXPECT_EQ(memo.find(b), nullptr);
    for (std::size_t i = 0; i < std::size(boards); ++i) {
        memo.put(boards[i], static_cast<float>(i + 1));
        // The newest entry is always there; every other one is either its own or gone.
        ASSERT_NE(memo.find(boards[i]), nullptr);
        EXPECT_EQ(*memo.find(boards[i]), static_cast<float>(i + 1));
        int kept = 0;
        for (std::size_t j = 0; j < std::size(boards); ++j) {
            if (const float* v = memo.find(boards[j])) {
                EXPECT_LE(j, i) << "a Board never put is found";
                EXPECT_EQ(*v, static_cast<float>(j + 1)) << "Board " << j << " after put " << i;
                ++kept;
            }
        }
        EXPECT_LE(kept, 2) << "two slots hold two entries at most";
    }
    // A later value for the same Board replaces the earlier one.
    memo.put(boards[0], 9.5f);
    ASSERT_NE(memo.find(boards[0]), nullptr);
    EXPECT_EQ(*memo.find(boards[0]), 9.5f);
}

TEST(ProbabilityMemo, GivesOnlyTheEntryOfItsOwnBoardAndProbability) {
    ProbabilityMemo<1> memo;
    const Board board = 0x10002;
    const float probabilities[] = {0.5f, 0.25f, 0.125f, 0.05f, 0.0125f, 0.9f, 0.001f};
    for (std::size_t i = 0; i < std::size(probabilities); ++i) {
        memo.put(board, probabilities[i], static_cast<float>(i + 1), static_cast<int>(10 * i));
        const ProbabilityMemo<1>::Entry* newest = memo.find(board, probabilities[i]);
        ASSERT_NE(newest, nullptr);
        EXPECT_EQ(newest->value, static_cast<float>(i + 1));
        EXPECT_EQ(newest->moves_tried, static_cast<int>(10 * i));
        // Both slots soon hold this Board: only the probability tells the entries apart.
        for (std::size_t j = 0; j < std::size(probabilities); ++j) {
            const ProbabilityMemo<1>::Entry* e = memo.find(board, probabilities[j]);
            if (e == nullptr) continue;
            EXPECT_LE(j, i) << "a probability never put is found";
            EXPECT_EQ(e->value, static_cast<float>(j + 1)) << "probability " << probabilities[j];
            EXPECT_EQ(e->moves_tried, static_cast<int>(10 * j));
        }
        // Another Board with the same probability is not this one.
        EXPECT_EQ(memo.find(board + 1, probabilities[i]), nullptr);
    }
}

}  // namespace
