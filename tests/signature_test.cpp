// The search signature over its fixed Boards, from the search and from its literal form.
#include <gtest/gtest.h>

#include "bench/signature_set.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"

namespace {

const char* const pinned =
    "moves tried 21716676  cache hits 1305792  ratings digest 45926331b1abe4b6";

class Signature : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
};

TEST_F(Signature, SearchGivesThePinnedSignature) {
    EXPECT_EQ(signature_text(search_signature()), pinned);
}

TEST_F(Signature, LiteralSearchGivesThePinnedSignature) {
#ifndef __OPTIMIZE__
    GTEST_SKIP() << "the literal search takes about 20 s unoptimised; optimised builds run it";
#endif
    EXPECT_EQ(signature_text(literal_signature()), pinned);
}

}  // namespace
