// The search's arithmetic: each product, sum and quotient as the 80-bit extended format (64-bit
// significand, round to nearest, ties to even) forms it, rounded to float where a value is
// stored, cached, compared or handed on. Computed in double on any CPU with IEEE-754 double: a
// cheap check per step finds the rare doubtful results, which the exact error terms of the
// double operations settle, or else an exact integer model of the 80-bit format.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#ifdef TILEMIND_X87_ARITH
// The benchmarks' and tests' baseline: the same search compiled with the x87 unit itself.
#include "search/arith_x87.h"
#define TILEMIND_ARITH_NS x87_arith
using namespace x87;
#else
#ifndef __SIZEOF_INT128__
#error "the exact model of the 80-bit format needs unsigned __int128"
#endif
// The search compiled with another arithmetic (the benchmarks' x87 baseline, the measurement
// build below) lives in another namespace, so that the variants link into one program.
#ifdef TILEMIND_COUNT_EXACT
#define TILEMIND_ARITH_NS counted_arith
#else
#define TILEMIND_ARITH_NS exact_arith
#endif
inline namespace TILEMIND_ARITH_NS {

#ifdef TILEMIND_COUNT_EXACT
// The measurement build only: the steps checked, those the check found doubtful and those
// passed on to the exact model, counted by the one thread that measures; the measuring
// program defines them.
extern std::uint64_t checked_steps;
extern std::uint64_t doubtful_steps;
extern std::uint64_t exact_steps;
#endif

// An 80-bit value held exactly as the unevaluated sum hi + lo of two doubles: hi is the value
// rounded to double, lo the remainder (at most 11 significant bits, so exact in a double).
struct Extended {
    double hi = 0;
    double lo = 0;
    friend bool operator==(const Extended&, const Extended&) = default;
};

// The 80-bit format in integers: (-1)^neg * sig * 2^exp, sig's top bit set unless the value is 0.
namespace x80 {

__extension__ typedef unsigned __int128 u128;

struct Value {
    std::uint64_t sig = 0;
    std::int32_t exp = 0;
    bool neg = false;
};

// x * 2^e in double, exact while the result is a normal double.
constexpr double scaled(double x, int e) {
    for (; e > 0; --e) x *= 2.0;
    for (; e < 0; ++e) x *= 0.5;
    return x;
}

constexpr Value from_double(double d) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(d);
    const bool neg = (b >> 63) != 0;
    const int biased = static_cast<int>((b >> 52) & 0x7ff);
    std::uint64_t m = b & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0 && m == 0) return Value{0, 0, neg};
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    const int shift = std::countl_zero(m);
    return Value{m << shift, e - shift, neg};
}

// m * 2^e rounded to a 64-bit significand, to nearest with ties to even. m's lowest bit may be
// a sticky bit standing for a nonzero rest below it, when at least two bits are dropped.
constexpr Value rounded(u128 m, std::int32_t e, bool neg) {
    if (m == 0) return Value{0, 0, neg};
    const auto high = static_cast<std::uint64_t>(m >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high)
                               : 64 - std::countl_zero(static_cast<std::uint64_t>(m));
    if (bits <= 64) {
        const int up = 64 - bits;
        return Value{static_cast<std::uint64_t>(m) << up, e - up, neg};
    }
    const int drop = bits - 64;
    auto sig = static_cast<std::uint64_t>(m >> drop);
    const u128 rest = m & ((u128{1} << drop) - 1);
    const u128 half = u128{1} << (drop - 1);
    std::int32_t exp = e + drop;
    if (rest > half || (rest == half && (sig & 1) != 0)) {
        if (++sig == 0) {
            sig = std::uint64_t{1} << 63;
            ++exp;
        }
    }
    return Value{sig, exp, neg};
}

constexpr Value mul(Value a, Value b) {
    if (a.sig == 0 || b.sig == 0) return Value{0, 0, a.neg != b.neg};
    return rounded(u128{a.sig} * b.sig, a.exp + b.exp, a.neg != b.neg);
}

constexpr Value add(Value a, Value b) {
    if (b.sig == 0) return a.sig != 0 ? a : Value{0, 0, a.neg && b.neg};
    if (a.sig == 0) return b;
    if (b.exp > a.exp || (b.exp == a.exp && b.sig > a.sig)) {
        const Value t = a;
        a = b;
        b = t;
    }
    // Both significands at bit 62 and up, so that 62 bits below a's last one keep what the
    // rounding needs; what falls below them is a sticky bit.
    const u128 wide_a = u128{a.sig} << 62;
    const u128 wide_b = u128{b.sig} << 62;
    const std::int32_t d = a.exp - b.exp;
    u128 aligned = 1;
    if (d < 126) {
        aligned = wide_b >> d;
        if (d > 0 && (wide_b & ((u128{1} << d) - 1)) != 0) aligned |= 1;
    }
    if (a.neg == b.neg) return rounded(wide_a + aligned, a.exp - 62, a.neg);
    const u128 diff = wide_a - aligned;
    return rounded(diff, a.exp - 62, diff == 0 ? false : a.neg);
}

// To the nearest float, ties to even, with float's subnormals and overflow.
inline float to_float(Value x) {
    if (x.sig == 0) return x.neg ? -0.0f : 0.0f;
    const int top = x.exp + 63;                          // x's binary exponent
    const int last = top - 23 > -149 ? top - 23 : -149;  // the exponent of float's last bit
    const int drop = last - x.exp;                       // 40 or more
    std::uint64_t m = 0;
    if (drop < 64) {
        m = x.sig >> drop;
        const std::uint64_t rest = x.sig & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (m & 1) != 0)) ++m;
    } else if (drop == 64 && x.sig > (std::uint64_t{1} << 63)) {
        m = 1;
    }
    const std::uint32_t sign = x.neg ? 0x80000000u : 0;
    if (top >= -126 && top <= 127) {
        // A normal float: m is 2^23 up to 2^24, and a carry into 2^24 raises the exponent field
        // as it should, up to infinity's pattern only when the cast below would overflow too.
        if (top < 127 || m < (std::uint64_t{1} << 24)) {
            const auto bits = static_cast<std::uint32_t>(top + 127 - 1) << 23;
            return std::bit_cast<float>(sign | (bits + static_cast<std::uint32_t>(m)));
        }
    }
    // m * 2^last is a subnormal float or beyond the largest one: the cast rounds nothing but
    // overflow, which it raises.
    const double magnitude = std::ldexp(static_cast<double>(m), last);
    return static_cast<float>(x.neg ? -magnitude : magnitude);
}

constexpr Extended to_extended(Value x) {
    std::uint64_t hi = x.sig >> 11;
    const std::uint64_t rest = x.sig & 0x7ff;
    std::int64_t lo = static_cast<std::int64_t>(rest);
    if (rest > 0x400 || (rest == 0x400 && (hi & 1) != 0)) {
        ++hi;
        lo -= 0x800;
    }
    const double h = scaled(static_cast<double>(hi), x.exp + 11);
    const double l = scaled(static_cast<double>(lo), x.exp);
    return x.neg ? Extended{-h, -l} : Extended{h, l};
}

// hi's significand with lo added at its place: lo is an integer multiple of the last unit of
// the 64-bit significand, of at most 11 bits.
constexpr Value from_extended(Extended x) {
    Value v = from_double(x.hi);
    if (x.lo == 0 || v.sig == 0) return v;
    const Value l = from_double(x.lo);
    if (l.neg == v.neg) {
        v.sig += l.sig >> (v.exp - l.exp);  // no carry out: hi is x rounded to 53 bits
    } else if (v.sig != std::uint64_t{1} << 63) {
        v.sig -= l.sig >> (v.exp - l.exp);
    } else {
        // hi a power of two and x just below it, with units half as large: 2^64 less lo's count
        // of them.
        v.sig = 0 - (l.sig >> (v.exp - 1 - l.exp));
        --v.exp;
    }
    return v;
}

constexpr Value from_float(float f) {
    return from_double(static_cast<double>(f));
}

}  // namespace x80

// The 80-bit value sig * 2^exp (sig with its top bit set), for the weights.
constexpr Extended extended_value(std::uint64_t sig, std::int32_t exp) {
    return x80::to_extended(x80::Value{sig, exp, false});
}

// The 80-bit product of a float and an 80-bit value, for tables of products.
constexpr Extended extended_product(float a, Extended w) {
    return x80::to_extended(x80::mul(x80::from_float(a), x80::from_extended(w)));
}

// A leaf term (search/leaf_terms.h): a whole number below 2^24, so a float holds it exactly
// (add_term_rounded below).
using LeafTerm = float;
constexpr LeafTerm leaf_term(Extended term) {
    return static_cast<float>(term.hi);
}

// The 80-bit steps, rounded to float, in the exact model alone: what the checks fall back on.
namespace exact {

inline float mul_rounded(float a, Extended w) {
    return x80::to_float(x80::mul(x80::from_float(a), x80::from_extended(w)));
}

inline float add_product_rounded(float sum, float v, Extended w) {
    const x80::Value product = x80::mul(x80::from_float(v), x80::from_extended(w));
    return x80::to_float(x80::add(x80::from_float(sum), product));
}

inline float add_rounded(float a, Extended b) {
    return x80::to_float(x80::add(x80::from_float(a), x80::from_extended(b)));
}

}  // namespace exact

// The check. d is a double within 3 units of its last place (u) of both the exact result and
// the 80-bit one, y. Its 29 bits below float precision count units from the float below d;
// the only float midpoint within 2^27 u of d is the one where they read 2^28. If they are
// more than 3 from 2^28, that midpoint is more than 3u from d, so y lies strictly on d's side
// of it, between the same two midpoints, and rounds to the float that d rounds to.
//
// 3 units hold for any operands of one sign. For the search's own (the weights w, 0.9 and 0.1,
// the leaf terms and the rating offset) 0 would give the same floats. d rounds an exact s
// (a + b.hi, v w.hi or sum + p); a d other than M rounds otherwise than y only if s lies over
// u/2 past M while x lies at most 2^-12 u past it (y is then M or short of it), so |s - x| >
// u/2 - 2^-12 u. In a + b.hi, s - x = -b.lo: 0 for the leaf terms (integers, 1000 k w), 0.21 of
// hi's unit for the offset. Otherwise x comes from v w, within 2^-64 of c v / 10 (c = 9, 1). If
// 5 divides v's significand, c v / 10 has at most 25 bits and v w.hi rounds to it (w.hi is c /
// 10 times 1 + 0.11 * 2^-52, or 1 + 2^-54: less than half the product's unit more), so s - x is
// below 2^-64 x. If not, c v / 10 lies at least 2^27 u / 5 from every midpoint, and p within u
// of it: a product is far from M, and in sum + p, |s - x| = |p - v w| is below p's unit, which
// must then be u or u/2; s - M in (u/2, u) makes sum no multiple of u/2, so below 2^22 u, too
// little to bring p next to M. Only a d exactly at M may need the tiers in the search.
inline bool near_float_midpoint(double d) {
    constexpr std::uint64_t window = 3;
    const std::uint64_t below = std::bit_cast<std::uint64_t>(d) & ((std::uint64_t{1} << 29) - 1);
    return below - ((std::uint64_t{1} << 28) - window) <= 2 * window;
}

// Whether d is in float's normal range, where the check above holds; zero, subnormal and
// larger results go to the exact model.
inline bool in_float_range(double d) {
    const std::uint64_t biased = (std::bit_cast<std::uint64_t>(d) >> 52) & 0x7ff;
    return biased - (1023 - 126) <= 127 + 126;
}

// The outcome of a step's check, counted in the measurement build.
inline bool counted(bool doubt) {
#ifdef TILEMIND_COUNT_EXACT
    ++checked_steps;
    if (doubt) ++doubtful_steps;
#endif
    return doubt;
}

inline bool doubtful(double d) {
    return counted(!in_float_range(d) || near_float_midpoint(d));
}

// Whether two floats have different signs: a sum of them may cancel, which the bounds below
// do not cover (the search's values are never negative).
inline bool signs_differ(float a, double b) {
    return ((std::bit_cast<std::uint32_t>(a) ^ (std::bit_cast<std::uint64_t>(b) >> 32)) >> 31) != 0;
}

// A doubtful d is settled in double when the exact error of d, error = x - d for the exact
// result x, is known (to 2^-52 u, from the error terms below). M, the float midpoint next to d,
// has 25 bits, so the 80-bit values next to it lie 2^-11 u away on either side. If |x - M| is
// below half that, y is M, a tie, which rounds to float as M does (to even); if above, y is on
// x's side of M and rounds to the float there. The computed x - M is within 2^-50 u of the
// true one; where that leaves the comparison open (a margin of 2^-42 u), the exact model
// decides.
namespace error_of {

// d's unit in the last place, for a normal d above 2^-900.
inline double ulp(double d) {
    const std::uint64_t e = std::bit_cast<std::uint64_t>(d) & 0x7ff0000000000000;
    return std::bit_cast<double>(e - (std::uint64_t{52} << 52));
}

// a * b - p for p = a * b rounded and a float's 24 bits: Dekker's product with b split into
// halves of 26 and 27 bits, whose products with a are exact.
inline double product(double a, double b, double p) {
    const double c = b * 134217729.0;  // 2^27 + 1
    const double high = c - (c - b);
    const double low = b - high;
    return (a * high - p) + a * low;
}

// a + b - s for s = a + b rounded: Knuth's two-sum.
inline double sum(double a, double b, double s) {
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// Whether p + error, for p a double and error known to 2^-50 of p's last place, rounds to p
// in 80 bits: the 80-bit values next to p lie 2^-11 of it away, 2^-12 below a power of two.
inline bool below_half_step(double error, double p) {
    const bool power_of_two =
        (std::bit_cast<std::uint64_t>(p) & ((std::uint64_t{1} << 52) - 1)) == 0;
    const double half_step = ulp(p) * (power_of_two ? 0x1p-13 : 0x1p-12);
    return std::fabs(error) < half_step * (1 - 0x1p-30);
}

}  // namespace error_of

// For a doubtful d in float's range: the float, or false when the exact model must decide.
inline bool settle(double d, double error, float& result) {
    constexpr std::uint64_t low = (std::uint64_t{1} << 29) - 1;
    const std::uint64_t b = std::bit_cast<std::uint64_t>(d);
    const double u = error_of::ulp(d);
    const double midpoint = std::bit_cast<double>((b & ~low) | (std::uint64_t{1} << 28));
    const double above = static_cast<double>(static_cast<std::int64_t>(b & low) - (1 << 28)) * u;
    const double off = error + (d < 0 ? -above : above);  // x - M
    const double half_step = u * 0x1p-12;
    if (std::fabs(off) < half_step * (1 - 0x1p-30)) {
        result = static_cast<float>(midpoint);
        return true;
    }
    if (std::fabs(off) <= half_step * (1 + 0x1p-30)) return false;
    const bool away_from_zero = (off > 0) != (d < 0);
    result = static_cast<float>(
        std::bit_cast<double>((b & ~low) + (away_from_zero ? std::uint64_t{1} << 29 : 0)));
    return true;
}

// a * w. The double product d = a * w.hi is rounded once (u/2) and drops a * w.lo, at most
// |a * w.hi| 2^-53, which is u (1 + 2^-53) at most; y is within 2^-64 |a w|, below u/2000, of
// a w. So |d - y| < 2u. When doubtful: x - d is the product's error plus a * w.lo (exact,
// 24 by 11 bits), added with a relative error of 2^-53.
[[gnu::noinline, gnu::cold]] inline float mul_doubtful(float a, Extended w, double d) {
    const double fa = a;
    float result;
    if (in_float_range(d) && settle(d, error_of::product(fa, w.hi, d) + fa * w.lo, result)) {
        return result;
    }
#ifdef TILEMIND_COUNT_EXACT
    ++exact_steps;
#endif
    return exact::mul_rounded(a, w);
}

inline float mul_rounded(float a, Extended w) {
    const double d = static_cast<double>(a) * w.hi;
    if (doubtful(d)) [[unlikely]]
        return mul_doubtful(a, w, d);
    return static_cast<float>(d);
}

// a / n for n in 1..16 needs no check, and no division. The exact quotient q rounded to 80 bits
// (64) and then to float (24) is q rounded to float, since a quotient of two 24-bit numbers
// rounded twice, first to at least 48 bits, rounds as if once. And q is never near a float
// midpoint M: a - n M is a nonzero multiple of half M's last unit (M's odd part has 25 bits,
// a's at most 24), so |q - M| is at least 1/32 of that unit, 2^-29 of q. a times 1/n rounded
// to double is within 2^-52 of q: on the same side of every midpoint, so it rounds as q does.
// A multiplication takes a fraction of a division's time, on the path of every chance node.
inline constexpr double reciprocals[17] = {
    0,       1.0,      1.0 / 2,  1.0 / 3,  1.0 / 4,  1.0 / 5,  1.0 / 6,  1.0 / 7, 1.0 / 8,
    1.0 / 9, 1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 13, 1.0 / 14, 1.0 / 15, 1.0 / 16};
inline float div_rounded(float a, int n) {
    return static_cast<float>(static_cast<double>(a) * reciprocals[n]);
}

// sum + v * w with sum and v of one sign. The product p = v * w.hi is within 1.5 of its own
// last place of v w (as in mul_rounded); its last place is at most u, since |p| <= |d| for
// addends of one sign. The sum d = sum + p adds u/2. The 80-bit steps are within 2^-10 u of
// the exact value. So |d - y| < 2.5u. When doubtful: if the product's error (as in mul_doubtful)
// leaves p the 80-bit product, x - d is the error of the double sum.
[[gnu::noinline, gnu::cold]] inline float add_product_doubtful(float sum, float v, Extended w,
                                                               double p, double d) {
    const double fv = v;
    float result;
    if (!signs_differ(sum, p) && in_float_range(d) && v != 0 &&
        error_of::below_half_step(error_of::product(fv, w.hi, p) + fv * w.lo, p) &&
        settle(d, error_of::sum(sum, p, d), result)) {
        return result;
    }
#ifdef TILEMIND_COUNT_EXACT
    ++exact_steps;
#endif
    return exact::add_product_rounded(sum, v, w);
}

inline float add_product_rounded(float sum, float v, Extended w) {
    const double p = static_cast<double>(v) * w.hi;
    const double d = static_cast<double>(sum) + p;
    if (signs_differ(sum, p) || doubtful(d)) [[unlikely]]
        return add_product_doubtful(sum, v, w, p, d);
    return static_cast<float>(d);
}

// a + b with a and b of one sign. d = a + b.hi is rounded once (u/2) and drops b.lo, at most
// half the last place of b.hi, itself at most u: |d - (a + b)| <= u, and y is within 2^-11 u.
// When doubtful: x - d is the error of the double sum plus b.lo.
[[gnu::noinline, gnu::cold]] inline float add_doubtful(float a, Extended b, double d) {
    float result;
    if (!signs_differ(a, b.hi) && in_float_range(d) &&
        settle(d, error_of::sum(a, b.hi, d) + b.lo, result)) {
        return result;
    }
#ifdef TILEMIND_COUNT_EXACT
    ++exact_steps;
#endif
    return exact::add_rounded(a, b);
}

inline float add_rounded(float a, Extended b) {
    const double d = static_cast<double>(a) + b.hi;
    if (signs_differ(a, b.hi) || doubtful(d)) [[unlikely]]
        return add_doubtful(a, b, d);
    return static_cast<float>(d);
}

// sum + v * w for a chance node's sum of its children's values: sum and v never negative, and
// sum + v w either 0 or in float's normal range. The signs cannot differ, and of the checks of
// add_product_rounded only the one next to a midpoint remains: the range check holds by the
// premise, and a d of 0 (sum and v both 0, then so is the 80-bit sum) is no midpoint's
// neighbour, and is rounded to 0 as it should be. The search's values meet the premise: below
// 2^24 as for add_term_rounded, and a nonzero one far above 2^-126, as search/search.cpp
// asserts from the least leaf value, the least weight and the deepest search.
inline float add_child_rounded(float sum, float v, Extended w) {
    const double p = static_cast<double>(v) * w.hi;
    const double d = static_cast<double>(sum) + p;
    if (counted(near_float_midpoint(d))) [[unlikely]]
        return add_product_doubtful(sum, v, w, p, d);
    return static_cast<float>(d);
}

// a + b for the leaf terms of a chance node, with no check and in float: b is a whole number
// below 2^24 (a leaf term, exact as a float), and a a float with 0 <= a and a + b < 2^24. Let
// x = a + b exactly and y the 80-bit sum. The float sum is x rounded to float; y rounds to the
// same float. If b = 0, x = y = a. Otherwise let x lie in [2^k, 2^(k+1)), 0 <= k <= 23, and
// h = 2^(k-24), half a float's last place there. |y - x| <= 2^-64 x < 2^(k-52), so it is
// enough that every float midpoint M other than x lies farther than 2^(k-52) from x: then x and
// y lie between the same two midpoints, or at x = M both are x. A midpoint that close is in x's
// binade (the next ones beyond it lie 2^(k-25) below 2^k and 2^(k-23) above 2^(k+1)), so M is
// an odd multiple of h; b is a multiple of 2h, since h <= 1/2; so x - M = a - m h with m odd.
// If a < h/2, |x - M| > h/2. If not, a is a normal float of at least 2^(k-25), a multiple of
// 2^(k-48), and so is m h: x - M is one too, 2^(k-48) at least unless it is 0. (And then x is
// such a multiple below 2^(k+1), 49 bits, so y = x.) The float sum is one add on the chain of
// a chance node's sum, where the double one took three steps.
//
// The search's own operands meet this: the leaf terms are 900 u or 100 u for whole u of at
// most 580 (Weights.LeafTermsAreWholeNumbers and LineEvaluation.EntriesStayInTheirRange test
// the premises, leaf_terms.h asserts the bound), values are never negative and never above the
// largest leaf value by more than the roundings' few parts in a million, so a chance node's sum
// of at most 16 of them, weights 0.9 + 0.1, stays below 2^24 with room to spare. Every other
// sum goes through add_rounded's checks.
inline float add_term_rounded(float a, LeafTerm b) {
    return a + b;
}

}  // namespace TILEMIND_ARITH_NS
#endif
