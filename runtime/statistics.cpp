#include "runtime/statistics.h"

#include <cmath>

Interval wilson_interval(std::int64_t successes, std::int64_t trials) {
    const double n = static_cast<double>(trials);
    const double k = static_cast<double>(successes);
    const double z2 = z95 * z95;
    // (2k + z^2 -+ z sqrt(z^2 + 4k(n-k)/n)) / (2(n + z^2)), with the ends exact at 0 and all.
    const double spread = z95 * std::sqrt(z2 + 4 * k * (n - k) / n);
    const double den = 2 * (n + z2);
    Interval i{(2 * k + z2 - spread) / den, (2 * k + z2 + spread) / den};
    if (successes == 0) i.low = 0;
    if (successes == trials) i.high = 1;
    return i;
}

double standard_error(const Moments& m) {
    if (m.count < 2) return 0;
    // n * sum of squares - sum^2 is n(n-1) times the sample variance, exact in 128 bits.
    const i128 n = m.count;
    const i128 scaled = n * m.sum_of_squares - m.sum * m.sum;
    const double variance = static_cast<double>(scaled) /
                            (static_cast<double>(m.count) * static_cast<double>(m.count - 1));
    return std::sqrt(variance / static_cast<double>(m.count));
}
