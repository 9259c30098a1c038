// The search's arithmetic on the x87 unit itself, in long double: the reference that the tests
// compare the program's arithmetic with and the benchmarks' baseline. x86-64 only.
#pragma once

#include <cstdint>

#if !defined(__x86_64__)
#error "the x87 reference arithmetic exists on x86-64 only"
#endif

namespace x87 {

using Extended = long double;
static_assert(sizeof(Extended) == 16 && __LDBL_MANT_DIG__ == 64, "needs the x87 80-bit format");

// Sets this thread's x87 unit to a 64-bit significand with round to nearest, ties to even, so
// that every long double operation rounds exactly once to the 80-bit format.
inline void set_extended_precision() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<std::uint16_t>((cw & ~0x0F00) | 0x0300);
    asm volatile("fldcw %0" : : "m"(cw));
}

// sig * 2^exp, exactly.
constexpr Extended extended_value(std::uint64_t sig, std::int32_t exp) {
    Extended x = static_cast<Extended>(sig);
    for (; exp > 0; --exp) x *= 2;
    for (; exp < 0; ++exp) x /= 2;
    return x;
}

inline Extended extended_product(float a, Extended w) {
    return Extended(a) * w;
}

// The cast is a store to a 32-bit format, which neither contraction nor excess precision can
// skip.
inline float to_float(Extended x) {
    return static_cast<float>(x);
}

inline float mul_rounded(float a, Extended w) {
    return to_float(Extended(a) * w);
}

inline float div_rounded(float a, int n) {
    return to_float(Extended(a) / Extended(n));
}

// sum + v * w: the product rounded to 80 bits, the sum rounded to 80 bits, then to float.
inline float add_product_rounded(float sum, float v, Extended w) {
    const Extended product = Extended(v) * w;
    return to_float(Extended(sum) + product);
}

inline float add_rounded(float a, Extended b) {
    return to_float(Extended(a) + b);
}

inline float add_child_rounded(float sum, float v, Extended w) {
    return add_product_rounded(sum, v, w);
}

// A leaf term, as the exact arithmetic's tables hold it (search/arith.h).
using LeafTerm = long double;
constexpr LeafTerm leaf_term(Extended term) {
    return term;
}

inline float add_term_rounded(float a, LeafTerm b) {
    return add_rounded(a, b);
}

}  // namespace x87
