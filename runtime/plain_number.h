// Numbers written the same under every locale: digits, '-' and '.' only, for files and JSON.
#pragma once

#include <cstdint>
#include <string>

std::string plain_int(std::int64_t value);
std::string plain_uint(std::uint64_t value);

// Fixed notation with `decimals` places, rounded to nearest from the binary value.
std::string plain_fixed(double value, int decimals);

// num / den with one decimal, the half rounded away from zero, worked in integers so that the
// figure is exact: 100 of 3 is "33.3", 200 of 3 "66.7". den > 0.
std::string plain_ratio(std::int64_t num, std::int64_t den);
