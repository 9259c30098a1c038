/*
 * Formats numbers through to_chars, which ignores the locale, and builds the one-decimal ratio
 * from two integers written the same way.
 */
#include "runtime/plain_number.h"

#include <charconv>
#include <cmath>

namespace {

template <typename T>
std::string integer_text(T value) {
    // The longest 64-bit values take 20 characters, sign included.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string plain_int(std::int64_t value) {
    return integer_text(value);
}

std::string plain_uint(std::uint64_t value) {
    return integer_text(value);
}

std::string plain_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    // The largest double has 309 digits before the point; with sign and point, 89 decimals still
    // fit.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, r.ptr);
    // A value that rounds to zero is written without a sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string plain_ratio(std::int64_t num, std::int64_t den) {
    const bool negative = num < 0;
    // Negating as unsigned also holds for the lowest int64, whose magnitude has no signed form.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(num) : num;
    const std::uint64_t d = static_cast<std::uint64_t>(den);
    // Adding half the divisor rounds the half up: 1/20 gives (20 + 20) / 40 = 1, written "0.1".
    const std::uint64_t tenths = (magnitude * 20 + d) / (2 * d);
    std::string text = negative && tenths != 0 ? "-" : "";
    return text + plain_uint(tenths / 10) + "." + plain_uint(tenths % 10);
}
