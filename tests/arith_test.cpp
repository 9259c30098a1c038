// The search's arithmetic against the x87 unit, the format it models: the weights, the exact
// model's 80-bit steps, and every rounded step, exhaustively where the operands allow, over
// random and adversarial operands elsewhere, and over whole ratings of game Boards.
#include "search/arith.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bench/signature_set.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/constants.h"
#include "search/leaf_terms.h"
#include "search/search.h"

#if defined(__x86_64__)
#include "search/arith_x87.h"

// The search compiled with the x87 unit's arithmetic (the library tilemind_search_x87).
float x87_rate_move(SearchState& state, MoveCode move, Board board);
#endif

namespace {

__extension__ typedef unsigned __int128 u128;

// The weights are the 80-bit values nearest to 0.9, 0.1 and 0.000001: sig * 2^exp differs
// from the decimal by at most half a unit of sig's last place, and sig has its top bit set.
TEST(Weights, AreTheNearest80BitValues) {
    const struct {
        Extended w;
        u128 numerator;  // the decimal as numerator / denominator
        u128 denominator;
    } weights[] = {
        {rank1_weight, 9, 10},
        {rank2_weight, 1, 10},
        {rating_offset, 1, 1000000},
    };
    for (const auto& c : weights) {
        const x80::Value v = x80::from_extended(c.w);
        ASSERT_EQ(v.sig >> 63, 1u);
        ASSERT_FALSE(v.neg);
        ASSERT_LT(v.exp, 0);
        ASSERT_GT(v.exp, -120);  // so that the decimal scaled below fits in 128 bits
        // |sig * den - num * 2^-exp| <= den / 2, in 128 bits.
        const u128 scaled_sig = u128{v.sig} * c.denominator;
        const u128 scaled_decimal = c.numerator << -v.exp;
        const u128 diff =
            scaled_sig > scaled_decimal ? scaled_sig - scaled_decimal : scaled_decimal - scaled_sig;
        EXPECT_LE(2 * diff, c.denominator) << static_cast<std::uint64_t>(c.denominator);
        // hi is the value rounded to double; lo is what is left, exactly.
        EXPECT_EQ(x80::to_extended(v), c.w);
        EXPECT_LE(std::fabs(c.w.lo), std::ldexp(std::fabs(c.w.hi), -53));
    }
}

// What the doubtful window's argument (search/arith.h) rests on: the leaf terms are whole
// numbers, held in hi alone, and the rating offset's lo is a small share of hi's last unit.
TEST(Weights, LeafTermsAreWholeNumbers) {
    for (int u = 0; u <= max_leaf_units; ++u) {
        const auto value = static_cast<float>(1000 * u);
        EXPECT_EQ(extended_product(value, rank1_weight), (Extended{900.0 * u, 0})) << u;
        EXPECT_EQ(extended_product(value, rank2_weight), (Extended{100.0 * u, 0})) << u;
    }
    EXPECT_LT(std::fabs(rating_offset.lo), 0.25 * std::ldexp(rating_offset.hi, -52));
}

// An 80-bit value into its two doubles and back, also where hi rounds up to a power of two.
TEST(Extended, HoldsEvery80BitValueExactly) {
    std::mt19937_64 gen(9);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t sig = gen() | (std::uint64_t{1} << 63);
        if (i % 4 == 1) sig |= 0xFFFFFFFFFFFFF000u;  // hi rounds up to the next power of two
        if (i % 4 == 2) sig &= 0x80000000000007FFu;  // hi a power of two, lo below it
        const x80::Value v{sig, static_cast<std::int32_t>(gen() % 200) - 100, (i & 8) != 0};
        const Extended e = x80::to_extended(v);
        const x80::Value back = x80::from_extended(e);
        ASSERT_EQ(back.sig, v.sig) << i;
        ASSERT_EQ(back.exp, v.exp) << i;
        ASSERT_EQ(back.neg, v.neg) << i;
    }
}

// Floats from a seed: a random significand at an exponent in [lo, hi).
float random_float(std::mt19937_64& gen, int lo, int hi) {
    const auto m = static_cast<float>((gen() >> 40) | (std::uint64_t{1} << 23));
    const int e = lo + static_cast<int>(gen() % static_cast<std::uint64_t>(hi - lo));
    return std::ldexp(m, e - 23);
}

// 80-bit sums where the sticky bit decides: b lies 63 to 65 bits below a, so that its last set
// bits fall beyond the 62 guard bits, just past half a unit of the result's last place (a tie
// without them).
struct StickySum {
    std::uint64_t a;
    std::uint64_t b;
    int gap;  // a.exp - b.exp
    bool subtract;
    std::uint64_t sig;  // the sum's, with exp a.exp + exp
    int exp;
};
constexpr std::uint64_t odd_sig = 0xA5A5A5A5A5A5A5A5;
constexpr StickySum sticky_sums[] = {
    // b is 1.5 units of a's last place and 2^-63 of one: a + 2 units, not the tie's even a + 1.
    {odd_sig, 0xC000000000000001, 63, false, odd_sig + 2, 0},
    {odd_sig, 0xC000000000000001, 63, true, odd_sig - 2, 0},
    // b is half a unit and 2^-63 of one: away from the even a.
    {odd_sig - 1, 0x8000000000000002, 64, false, odd_sig, 0},
    {odd_sig - 1, 0x8000000000000002, 64, true, odd_sig - 2, 0},
    // Below a power of two the units halve: b is half of one and a little more, so the
    // difference is 2^64 - 1 of them, not the tie's even 2^64.
    {std::uint64_t{1} << 63, 0x8000000000000004, 65, true, ~std::uint64_t{0}, -1},
    {std::uint64_t{1} << 63, 0x8000000000000001, 65, true, ~std::uint64_t{0}, -1},
};

// The operands of a sticky sum as Values: a of either sign, b of a's sign or the other.
struct StickyOperands {
    x80::Value a;
    x80::Value b;
    x80::Value sum;
};
StickyOperands sticky_operands(const StickySum& c, bool negative) {
    constexpr std::int32_t exp = -63;  // a in [1, 2)
    return {x80::Value{c.a, exp, negative}, x80::Value{c.b, exp - c.gap, negative != c.subtract},
            x80::Value{c.sig, exp + c.exp, negative}};
}

TEST(ExactModel, KeepsTheStickyBitAtExponentGaps63To65) {
    for (const StickySum& c : sticky_sums) {
        for (const bool negative : {false, true}) {
            const StickyOperands o = sticky_operands(c, negative);
            for (const x80::Value sum : {x80::add(o.a, o.b), x80::add(o.b, o.a)}) {
                EXPECT_EQ(sum.sig, o.sum.sig) << std::hex << c.a << " " << c.b << " " << negative;
                EXPECT_EQ(sum.exp, o.sum.exp) << std::hex << c.a << " " << c.b;
                EXPECT_EQ(sum.neg, o.sum.neg) << std::hex << c.a << " " << c.b;
            }
        }
    }
}

// To float below the smallest normal one: the last bit is float's smallest subnormal, 2^-149.
// From 2^-150 on (drop == 64 below, top == -150) only what lies above the tie rounds up to it.
TEST(ExactModel, RoundsToFloatsBelowTheSmallestNormal) {
    constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        std::uint64_t sig;
        std::int32_t exp;  // of the value sig * 2^exp
        float want;
    } cases[] = {
        {top_bit, -214, 0.0f},            // 2^-151
        {~std::uint64_t{0}, -214, 0.0f},  // just below 2^-150
        {top_bit, -213, 0.0f},            // 2^-150: the tie, to the even 0
        {top_bit + 1, -213, tiny},        // just above it
        {~std::uint64_t{0}, -213, tiny},
        {top_bit, -212, tiny},                     // 2^-149
        {top_bit | top_bit >> 1, -212, 2 * tiny},  // 1.5 * 2^-149: the tie, to the even 2
        {top_bit | top_bit >> 2, -212, tiny},      // 1.25 * 2^-149
        {~std::uint64_t{0}, -190, std::numeric_limits<float>::min()},  // up to the smallest normal
        {top_bit | 1, -189, std::numeric_limits<float>::min()},
    };
    for (const auto& c : cases) {
        for (const bool negative : {false, true}) {
            const float got = x80::to_float(x80::Value{c.sig, c.exp, negative});
            const float want = negative ? -c.want : c.want;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
                << std::hex << c.sig << " " << std::dec << c.exp << " " << negative;
        }
    }
}

// Steps whose results fall below the smallest normal float, which the checks hand to the exact
// model: products with the weights, and sums that cancel, at and next to 2^-150.
struct TinyStep {
    float a;
    x80::Value b;  // a weight (a product) or an 80-bit addend (a sum)
    bool product;
    float want;
};
const x80::Value weight1 = x80::from_extended(rank1_weight);
const x80::Value weight2 = x80::from_extended(rank2_weight);
constexpr float denorm = std::numeric_limits<float>::denorm_min();
const TinyStep tiny_steps[] = {
    {denorm, weight1, true, denorm},          // 0.9 * 2^-149
    {5 * denorm, weight2, true, 0.0f},        // 2^-150 + 2^-215, rounded to 80 bits: the tie
    {5 * denorm, weight1, true, 4 * denorm},  // 0.9 is below 9/10: just below 4.5 * 2^-149
    {denorm, weight2, true, 0.0f},            // 0.1 * 2^-149
    {0.0f, x80::Value{std::uint64_t{1} << 63, -213, false}, false, 0.0f},  // 2^-150
    // -2^-149 + 1.5 * 2^-149, exactly and with 2^-212 more
    {-denorm, x80::Value{std::uint64_t{3} << 62, -212, false}, false, 0.0f},
    {-denorm, x80::Value{(std::uint64_t{3} << 62) + 1, -212, false}, false, denorm},
    {-2 * denorm, x80::Value{(std::uint64_t{5} << 61) + 1, -211, false}, false, denorm},
};

float tiny_step(const TinyStep& c, float sign) {
    if (c.product) return mul_rounded(sign * c.a, x80::to_extended(c.b));
    return add_rounded(sign * c.a,
                       x80::to_extended(x80::Value{c.b.sig, c.b.exp, (sign < 0) != c.b.neg}));
}

TEST(ExactModel, ProductsAndSumsIntoTheSubnormals) {
    for (const TinyStep& c : tiny_steps) {
        for (const float sign : {1.0f, -1.0f}) {
            const float want = sign * c.want;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tiny_step(c, sign)),
                      std::bit_cast<std::uint32_t>(want))
                << c.a << " " << std::hex << c.b.sig << " " << sign;
        }
    }
}

// Sums that only the settle or the exact model decides: b is M - 2^-53 for the float midpoint M = 1
// + 2^-24, so that b.hi is M and b.lo minus half of M's last unit u = 2^-52, the most a lo can be.
// With a just above u/2, a + b.hi rounds to M + u, one unit from M (a check without a window passes
// it), while a + b is just above M: within half an 80-bit step (2^-64) of it, a tie that goes
// to the even float 1; beyond, the float above. Of either sign, so that the side of the
// midpoint is told with the sign.
const x80::Value below_midpoint{(std::uint64_t{1} << 63) + (std::uint64_t{1} << 39) - 1024, -63,
                                false};
const struct {
    float a;
    float want;
} midpoint_sums[] = {
    {0x1p-53f + 0x1p-73f, 1.0f},               // M + 2^-73: the tie
    {0x1p-53f + 0x1p-65f, 1.0f},               // M + 2^-65: the tie
    {0x1p-53f + 0x1p-64f, 1.0f},               // M + 2^-64: an 80-bit tie, to the even M
    {0x1p-53f + 0x1.8p-64f, 1.0f + 0x1p-23f},  // M + 1.5 * 2^-64: the 80-bit value above M
    {0x1p-53f + 0x1p-60f, 1.0f + 0x1p-23f},
};

// And a tiny addend beside a float: a = 1 - 2^-24 and b = 2^-23 + 1.5 * 2^-64, whose sum is M +
// 1.5 * 2^-64. a + b.hi rounds to M itself, but the error term of that sum, 1.5 * 2^-64, puts
// the 80-bit sum above M.
const struct {
    double b;
    float want;
} small_addends[] = {
    {0x1p-23 + 0x1.8p-64, 1.0f + 0x1p-23f},  // above M
    {0x1p-23 + 0x1p-70, 1.0f},               // the tie
};

// sum + v w two units from a midpoint, for a w whose lo is minus half of hi's unit, the most
// it can be: v = 2 - 370 * 2^-23 and w.hi = 1 + k 2^-52 make the double product 1.5 units of
// its last place (u = 2^-52) above the 80-bit one, p = M + u for M = 2 - 223 * 2^-24, while
// v w rounds to 80 bits at M - u/2. With sum = u/2, d is M + 2u and the 80-bit sum is M: the
// tie, which goes to the even float below M.
const x80::Value wide_weight{0x80008140BACF8C00, -63, false};  // k = 0x10281759F2
constexpr float wide_v = 2.0f - 370 * 0x1p-23f;
constexpr float wide_sum = 0x1p-53f;
constexpr float wide_want = 2.0f - 112 * 0x1p-23f;

TEST(DoubtfulSteps, RoundAsThe80BitResultNextToAFloatMidpoint) {
    for (const auto& c : midpoint_sums) {
        for (const float sign : {1.0f, -1.0f}) {
            const Extended b =
                x80::to_extended(x80::Value{below_midpoint.sig, below_midpoint.exp, sign < 0});
            ASSERT_EQ(b.hi, sign * (1 + 0x1p-24));
            ASSERT_EQ(b.lo, sign * -0x1p-53);
            const float a = sign * c.a;
            ASSERT_EQ(std::fabs(static_cast<double>(a) + b.hi), 1 + 0x1p-24 + 0x1p-52);
            EXPECT_EQ(add_rounded(a, b), sign * c.want) << c.a << " " << sign;
            EXPECT_EQ(exact::add_rounded(a, b), sign * c.want) << c.a << " " << sign;
        }
    }
    const Extended w = x80::to_extended(wide_weight);
    ASSERT_EQ(w.lo, -0x1p-53);
    ASSERT_EQ(static_cast<double>(wide_sum) + static_cast<double>(wide_v) * w.hi,
              2 - 223 * 0x1p-24 + 0x1p-51);
    for (const float sign : {1.0f, -1.0f}) {
        EXPECT_EQ(add_product_rounded(sign * wide_sum, sign * wide_v, w), sign * wide_want);
        EXPECT_EQ(exact::add_product_rounded(sign * wide_sum, sign * wide_v, w), sign * wide_want);
    }
    EXPECT_EQ(add_child_rounded(wide_sum, wide_v, w), wide_want);
    for (const auto& c : small_addends) {
        for (const float sign : {1.0f, -1.0f}) {
            const float a = sign * (1.0f - 0x1p-24f);
            const Extended b{sign * c.b, 0};
            EXPECT_EQ(add_rounded(a, b), sign * c.want) << c.b << " " << sign;
            EXPECT_EQ(exact::add_rounded(a, b), sign * c.want) << c.b << " " << sign;
        }
    }
}

// The unchecked sum of a leaf term (search/arith.h), for every term and addends steered onto
// and next to the float midpoints of the sum's binades, and small addends beside the midpoints
// half a unit from the term: the 80-bit sum, rounded once more, of the exact model.
TEST(LeafTermSums, RoundAsThe80BitSumAtAndBesideEveryMidpoint) {
    std::mt19937_64 gen(24);
    std::int64_t cases = 0;
    const auto check = [&](float a, Extended b) {
        ASSERT_EQ(add_term_rounded(a, leaf_term(b)), exact::add_rounded(a, b))
            << a << " + " << b.hi;
        ++cases;
    };
    for (int u = 0; u <= max_leaf_units; ++u) {
        for (const Extended w : {rank1_weight, rank2_weight}) {
            const Extended b = extended_product(static_cast<float>(1000 * u), w);
            const int low = b.hi < 1 ? 0 : std::ilogb(b.hi);
            for (int k = low; k <= 23; ++k) {
                const double h = std::ldexp(1.0, k - 24);
                for (int i = 0; i < 3; ++i) {
                    // An odd multiple of h in [2^k, 2^(k+1)) at or above b, and a at it.
                    const double from = std::max(std::ldexp(1.0, k), b.hi);
                    const auto steps = static_cast<std::uint64_t>((std::ldexp(2.0, k) - from) / h);
                    if (steps < 2) continue;
                    const double m =
                        std::floor(from / h) + 1 + static_cast<double>(gen() % (steps - 1));
                    const double midpoint = (std::fmod(m, 2) == 0 ? m + 1 : m) * h;
                    const float a = static_cast<float>(midpoint - b.hi);
                    float below = a;
                    float above = a;
                    check(a, b);
                    for (int n = 0; n < 3; ++n) {
                        below = std::nextafter(below, 0.0f);
                        above = std::nextafter(above, HUGE_VALF);
                        check(below, b);
                        check(above, b);
                    }
                }
                // Small addends around half a unit and a unit of the float grid: the sum next
                // to the midpoint beside b, or at it.
                for (const double small : {h / 2, h, 3 * h / 2}) {
                    const auto a = static_cast<float>(small);
                    check(a, b);
                    check(std::nextafter(a, 0.0f), b);
                    check(std::nextafter(a, HUGE_VALF), b);
                }
            }
            check(0.0f, b);
        }
    }
    RecordProperty("cases", static_cast<int>(cases));
}

// The chance node's sum of children at the ends of its range, where the range check it skips
// would have sent the step to the exact model: zero children, and sums just inside float's
// normal range and just below 2^24.
TEST(ChildSums, AtTheEndsOfTheirRangeRoundAsTheExactModel) {
    const float smallest = std::numeric_limits<float>::min();
    const float operands[] = {0.0f,      smallest, std::nextafter(smallest, 1.0f),   10 * smallest,
                              0x1p-100f, 0x1p23f,  std::nextafter(0x1p24f, 0.0f) / 2};
    for (const Extended w : {rank1_weight, rank2_weight}) {
        for (const float sum : operands) {
            for (const float v : operands) {
                const float want = exact::add_product_rounded(sum, v, w);
                if (!in_float_range(static_cast<double>(sum) + v * w.hi) && want != 0) continue;
                const float got = add_child_rounded(sum, v, w);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
                    << sum << " + " << v << " * " << w.hi;
            }
        }
    }
}

#if defined(__x86_64__)

long double as_x87(x80::Value v) {
    const long double m = static_cast<long double>(v.sig);
    const long double x = std::ldexp(m, v.exp);
    return v.neg ? -x : x;
}

long double as_x87(Extended e) {
    return static_cast<long double>(e.hi) + static_cast<long double>(e.lo);
}

class X87 : public testing::Test {
  protected:
    void SetUp() override {
        init_fpu();
        x87::set_extended_precision();
    }
};

TEST_F(X87, WeightsAreTheLongDoubleLiterals) {
    EXPECT_EQ(as_x87(rank1_weight), 0.9L);
    EXPECT_EQ(as_x87(rank2_weight), 0.1L);
    EXPECT_EQ(as_x87(rating_offset), 0.000001L);
}

// The hand-built cases above, as the x87 unit computes them.
TEST_F(X87, AgreesWithTheHandBuiltSums) {
    for (const StickySum& c : sticky_sums) {
        for (const bool negative : {false, true}) {
            const StickyOperands o = sticky_operands(c, negative);
            EXPECT_EQ(as_x87(o.a) + as_x87(o.b), as_x87(o.sum))
                << std::hex << c.a << " " << c.b << " " << negative;
        }
    }
    for (const TinyStep& c : tiny_steps) {
        for (const float sign : {1.0f, -1.0f}) {
            const x80::Value b{c.b.sig, c.b.exp, (sign < 0) != c.b.neg};
            const float want = c.product ? x87::mul_rounded(sign * c.a, as_x87(c.b))
                                         : x87::add_rounded(sign * c.a, as_x87(b));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(want),
                      std::bit_cast<std::uint32_t>(sign * c.want))
                << c.a << " " << std::hex << c.b.sig << " " << sign;
        }
    }
    for (const float sign : {1.0f, -1.0f}) {
        EXPECT_EQ(x87::add_product_rounded(sign * wide_sum, sign * wide_v, as_x87(wide_weight)),
                  sign * wide_want);
    }
    for (const auto& c : small_addends) {
        for (const float sign : {1.0f, -1.0f}) {
            const long double b = sign * static_cast<long double>(c.b);
            EXPECT_EQ(x87::add_rounded(sign * (1.0f - 0x1p-24f), b), sign * c.want) << c.b;
        }
    }
    for (const auto& c : midpoint_sums) {
        for (const float sign : {1.0f, -1.0f}) {
            const x80::Value b{below_midpoint.sig, below_midpoint.exp, sign < 0};
            EXPECT_EQ(x87::add_rounded(sign * c.a, as_x87(b)), sign * c.want) << c.a << " " << sign;
        }
    }
}

// The model's 80-bit products and sums, before any rounding to float, over operands of both
// signs and far-apart exponents: the sums cancel, align with sticky bits and carry.
TEST_F(X87, ExactModelFormsThe80BitProductsAndSums) {
    std::mt19937_64 gen(10);
    std::int64_t cases = 0;
    for (int i = 0; i < 2000000; ++i) {
        const float a = random_float(gen, -40, 40) * ((gen() & 1) != 0 ? -1.0f : 1.0f);
        const float b = random_float(gen, -40, 40) * ((gen() & 1) != 0 ? -1.0f : 1.0f);
        const Extended w = (i & 1) != 0 ? rank1_weight : rank2_weight;
        const x80::Value product = x80::mul(x80::from_float(b), x80::from_extended(w));
        const long double x87_product = static_cast<long double>(b) * as_x87(w);
        ASSERT_EQ(as_x87(product), x87_product) << a << " " << b;
        // a + the 80-bit product, and a close neighbour of a - product that cancels most bits.
        const x80::Value sum = x80::add(x80::from_float(a), product);
        ASSERT_EQ(as_x87(sum), static_cast<long double>(a) + x87_product) << a << " " << b;
        const float c = static_cast<float>(-x87_product);
        const x80::Value cancel = x80::add(x80::from_float(c), product);
        ASSERT_EQ(as_x87(cancel), static_cast<long double>(c) + x87_product) << c << " " << b;
        cases += 3;
    }
    RecordProperty("cases", static_cast<int>(cases));
}

// Products with the two weights depend on the significand alone while the result is a normal
// float, so every significand covers every share: each with the check and with the model alone.
TEST_F(X87, ProductsWithTheWeightsForEverySignificand) {
    std::int64_t doubtful_steps = 0;
    for (std::uint32_t m = 0; m < (1u << 23); ++m) {
        const float a = std::bit_cast<float>((127u << 23) | m);  // in [1, 2)
        for (const Extended w : {rank1_weight, rank2_weight}) {
            const long double x87w = as_x87(w);
            const float want = x87::mul_rounded(a, x87w);
            ASSERT_EQ(mul_rounded(a, w), want) << a;
            ASSERT_EQ(exact::mul_rounded(a, w), want) << a;
            doubtful_steps += doubtful(static_cast<double>(a) * w.hi);
        }
    }
    // Shares of the search lie far below 1: the same significands lower down.
    std::mt19937_64 gen(11);
    for (int i = 0; i < 1000000; ++i) {
        const float a = random_float(gen, -30, 1);
        for (const Extended w : {rank1_weight, rank2_weight}) {
            ASSERT_EQ(mul_rounded(a, w), x87::mul_rounded(a, as_x87(w))) << a;
        }
    }
    RecordProperty("doubtful", static_cast<int>(doubtful_steps));
}

// A quotient by a count of cells, for every significand and count.
TEST_F(X87, QuotientsByEveryCountForEverySignificand) {
    for (std::uint32_t m = 0; m < (1u << 23); ++m) {
        const float a = std::bit_cast<float>((127u << 23) | m);
        for (int n = 1; n <= 16; ++n) ASSERT_EQ(div_rounded(a, n), x87::div_rounded(a, n)) << a;
    }
    // Zero, subnormal quotients and the largest floats.
    for (const float a :
         {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
          3.0e-38f, 1.0e-44f, std::numeric_limits<float>::max()}) {
        for (int n = 1; n <= 16; ++n) ASSERT_EQ(div_rounded(a, n), x87::div_rounded(a, n)) << a;
    }
}

// sum + v * w, and sum + an 80-bit value, for random operands and for operands steered so that
// the exact result falls within a few units of 2^-64 of it from a float midpoint.
struct SumCases {
    std::mt19937_64 gen{12};

    // A sum whose result with the addend lies next to a float midpoint: the midpoint beside the
    // rounded result less the addend, rounded, and moved by a few of its own units.
    float steered_sum(long double addend) {
        const float start = random_float(gen, -30, 30);
        const float r = static_cast<float>(start + addend);
        const float next = std::nextafter(r, (gen() & 1) != 0 ? 0.0f : HUGE_VALF);
        const long double midpoint = (static_cast<long double>(r) + next) / 2;
        float s = static_cast<float>(midpoint - addend);
        for (int k = static_cast<int>(gen() % 5) - 2; k != 0; k += k > 0 ? -1 : 1) {
            s = std::nextafter(s, k > 0 ? HUGE_VALF : -HUGE_VALF);
        }
        return s < 0 ? -s : s;
    }

    // A v whose product with the weight is close to a short binary number: v a multiple of 10.
    float structured_v() {
        const auto j = static_cast<float>(1 + gen() % 1677000);
        return std::ldexp(j * 10.0f, static_cast<int>(gen() % 40) - 20);
    }
};

TEST_F(X87, SumsOfProductsAgreeOnRandomAndSteeredOperands) {
    SumCases c;
    std::int64_t cases = 0;
    std::int64_t doubtful_steps = 0;
    for (int i = 0; i < 3000000; ++i) {
        const Extended w = (i & 1) != 0 ? rank1_weight : rank2_weight;
        const long double x87w = as_x87(w);
        const float v = (i & 2) != 0 ? c.structured_v() : random_float(c.gen, -10, 30);
        const long double product = static_cast<long double>(v) * x87w;
        float sum = 0;
        switch (i % 3) {
            case 0:
                sum = random_float(c.gen, -10, 30);
                break;
            case 1:
                sum = c.steered_sum(product);
                break;
            default:
                sum = static_cast<float>(static_cast<std::int64_t>(c.gen() % 100000000) * 4);
                break;
        }
        const float want = x87::add_product_rounded(sum, v, x87w);
        ASSERT_EQ(add_product_rounded(sum, v, w), want) << sum << " " << v;
        ASSERT_EQ(exact::add_product_rounded(sum, v, w), want) << sum << " " << v;
        // The chance nodes' own sum, for the values it is used for.
        if (sum >= 0 && v >= 0) {
            ASSERT_EQ(add_child_rounded(sum, v, w), want) << sum << " " << v;
        }
        doubtful_steps += doubtful(static_cast<double>(sum) + static_cast<double>(v) * w.hi);
        ++cases;
    }
    RecordProperty("cases", static_cast<int>(cases));
    RecordProperty("doubtful", static_cast<int>(doubtful_steps));
}

TEST_F(X87, SumsOfLeafTermsAndTheRatingOffsetAgree) {
    SumCases c;
    std::vector<Extended> addends{rating_offset};
    for (int u = 0; u <= max_leaf_units; ++u) {
        for (const Extended w : {rank1_weight, rank2_weight}) {
            const Extended term = extended_product(static_cast<float>(1000 * u), w);
            ASSERT_EQ(as_x87(term), static_cast<long double>(1000 * u) * as_x87(w)) << u;
            addends.push_back(term);
        }
    }
    std::int64_t cases = 0;
    for (int i = 0; i < 2000; ++i) {
        for (const Extended b : addends) {
            const long double x87b = as_x87(b);
            const float sum = (i & 1) != 0 ? c.steered_sum(x87b) : random_float(c.gen, -25, 25);
            const float want = x87::add_rounded(sum, x87b);
            ASSERT_EQ(add_rounded(sum, b), want) << sum << " " << static_cast<double>(x87b);
            ASSERT_EQ(exact::add_rounded(sum, b), want) << sum;
            // The leaf terms' own sum, for the sums of terms and products it is used for.
            if (sum >= 0 && b.hi >= 1 && sum + b.hi < 0x1p24) {
                ASSERT_EQ(add_term_rounded(sum, leaf_term(b)), want) << sum;
            }
            ++cases;
        }
    }
    RecordProperty("cases", static_cast<int>(cases));
}

// The rating offset added to every 7th positive float below 2^-8, where it is not lost in the
// rounding, and to every 1009th above.
TEST_F(X87, RatingOffsetForSmallFloats) {
    const long double offset = as_x87(rating_offset);
    const std::uint32_t top = std::bit_cast<std::uint32_t>(0x1p-8f);
    for (std::uint32_t bits = 0; bits < top; bits += 7) {
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(add_rounded(v, rating_offset), x87::add_rounded(v, offset)) << v;
    }
    for (std::uint32_t bits = top; bits < 0x7f800000u; bits += 1009) {
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(add_rounded(v, rating_offset), x87::add_rounded(v, offset)) << v;
    }
}

// Whole ratings: the search as the program runs it against the same search on the x87 unit,
// over the Boards of the search signature.
TEST_F(X87, RatingsOfGameBoardsAreThoseOfTheX87Search) {
    build_move_tables();
    build_eval_tables();
    for (const Board b : signature_boards()) {
        for (MoveCode move = 0; move < 4; ++move) {
            ScoreCache cache;
            SearchState s{cache};
            const float v = rate_move(s, move, b);
            ScoreCache x87_cache;
            SearchState x{x87_cache};
            EXPECT_EQ(v, x87_rate_move(x, move, b)) << std::hex << b << " " << move;
            EXPECT_EQ(s.moves_tried, x.moves_tried);
            EXPECT_EQ(s.cache_hits, x.cache_hits);
        }
    }
}

#endif

}  // namespace
