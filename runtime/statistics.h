// The error bars of many games' figures, for their table and their chart alike: the 95% Wilson
// score interval of a share, and the standard error of a mean, worked out from whole-number sums
// so that the order of the games never changes a digit.
#pragma once

#include <cstdint>

// z for a two-sided 95% interval of the normal distribution.
inline constexpr double z95 = 1.959963984540054;

struct Interval {
    double low = 0;
    double high = 0;
};

// The 95% Wilson score interval of `successes` of `trials` (trials > 0), as shares from 0 to 1:
// unlike the plain normal interval it stays inside 0 to 1 and is not empty at 0 or all.
Interval wilson_interval(std::int64_t successes, std::int64_t trials);

// GCC and Clang on 64-bit targets; the arithmetic of the search needs them already.
__extension__ typedef __int128 i128;

// The sums that a mean and its standard error need, exact whatever the order of the values.
struct Moments {
    std::int64_t count = 0;
    i128 sum = 0;
    i128 sum_of_squares = 0;

    void add(std::int64_t value) {
        ++count;
        sum += value;
        sum_of_squares += static_cast<i128>(value) * value;
    }
};

// The standard error of the mean: the sample standard deviation (n - 1) over the square root of
// n; 0 for fewer than two values.
double standard_error(const Moments& m);
