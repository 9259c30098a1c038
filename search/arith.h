// The search's arithmetic: operations formed in the x87 80-bit format, rounded to float where
// a value is stored, cached, compared or handed on.
#pragma once

using Extended = long double;
static_assert(sizeof(Extended) == 16 && __LDBL_MANT_DIG__ == 64, "needs the x87 80-bit format");

// The one rounding point: an 80-bit result to the nearest float, ties to even. The cast is a
// store to a 32-bit format, which neither contraction nor excess precision can skip.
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
