// Numbers written the same under every locale: digits, '-' and '.' only, for files and JSON.
#pragma once

#include <cstdint>
#include <string>

std::string plain_int(std::int64_t value);
std::string plain_uint(std::uint64_t value);

// Fixed notation with `decimals` places, rounded to nearest from the binary value.
std::string plain_fixed(double value, int decimals);
