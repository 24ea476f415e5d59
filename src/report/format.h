// Fixed-point formatting of numbers, the way every report prints them.
#pragma once

#include <cstddef>
#include <limits>

// Longest text format_fixed writes: a sign, the integer digits of the
// largest double, the point and the decimals.
constexpr size_t FORMAT_MAX_DECIMALS = 2;
constexpr size_t FORMAT_INTEGER_DIGITS = std::numeric_limits<double>::max_exponent10 + 1;  // 309
constexpr size_t FORMAT_BUFFER_SIZE = 1 + FORMAT_INTEGER_DIGITS + 1 + FORMAT_MAX_DECIMALS;

// Writes v with that many decimals (0 to FORMAT_MAX_DECIMALS) and returns
// the length; no terminating zero. The value is first rounded to 17
// significant digits (further integer digits print as 0), then to the
// decimals; halves round away from zero, and a negative value keeps its
// minus sign also when it rounds to zero. Infinities and NaN print as "inf",
// "-inf" and "nan".
size_t format_fixed(char* out, double v, int decimals);
