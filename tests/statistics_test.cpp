// The error bars of the table, against values worked by hand.
#include "runtime/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Statistics, WilsonIntervalOfWorkedShares) {
    struct Case {
        std::int64_t k, n;
        double low, high;
    };
    // (2k + z^2 -+ z sqrt(z^2 + 4k(n-k)/n)) / (2(n + z^2)) with z = 1.959964, by hand.
    for (const Case& c : {Case{0, 100, 0.0, 0.036993}, Case{72, 100, 0.625120, 0.798603},
                          Case{3175, 10000, 0.308448, 0.326692}, Case{8, 8, 0.675592, 1.0},
                          Case{1, 1, 0.206549, 1.0}}) {
        const Interval i = wilson_interval(c.k, c.n);
        EXPECT_NEAR(i.low, c.low, 5e-7) << c.k << " of " << c.n;
        EXPECT_NEAR(i.high, c.high, 5e-7) << c.k << " of " << c.n;
        EXPECT_LE(0.0, i.low);
        EXPECT_LE(i.high, 1.0);
    }
    EXPECT_EQ(wilson_interval(0, 100).low, 0.0);
    EXPECT_EQ(wilson_interval(100, 100).high, 1.0);
}

TEST(Statistics, StandardErrorOfTheMean) {
    Moments m;
    EXPECT_EQ(standard_error(m), 0.0);
    m.add(5);
    EXPECT_EQ(standard_error(m), 0.0);
    // 2, 4, 4, 4, 5, 5, 7, 9: mean 5, sample variance 32/7.
    Moments eight;
    for (std::int64_t v : {2, 4, 4, 4, 5, 5, 7, 9}) eight.add(v);
    EXPECT_DOUBLE_EQ(standard_error(eight), std::sqrt(32.0 / 7.0 / 8.0));
    // Large scores in any order: the sums are exact, so the figure is the same to the last bit.
    Moments up, down;
    for (std::int64_t v = 0; v < 1000; ++v) up.add(3'000'000 + v * 977);
    for (std::int64_t v = 999; v >= 0; --v) down.add(3'000'000 + v * 977);
    EXPECT_EQ(standard_error(up), standard_error(down));
    EXPECT_NEAR(standard_error(up), 977 * std::sqrt((1000.0 * 1001 / 12) / 1000), 1e-6);
}

}  // namespace
