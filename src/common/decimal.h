// Exact decimal expansions of doubles, which the number reader and the
// formatter both work from.
#pragma once

#include <cstdint>
#include <limits>

// Writes n's decimal digits backwards so that they end just before `end`,
// at least `least` of them (zeros in front fill up to that), and returns
// where the first one is. The one digit writer behind integers, fixed-point
// numbers and exact expansions.
inline char* decimal_digits_before(char* end, uint64_t n, int least)
{
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
        least--;
    } while (n != 0 || least > 0);
    return p;
}

// The longest exact decimal expansion of a double is that of the smallest
// subnormals, m * 2^-1074 = m * 5^1074 / 10^1074 with m below 2^53: 16
// digits for m, and less than log10 5 < 0.699 more for each factor of 5.
// A large value, below 2^1024, has at most 309.
constexpr int DECIMAL_BINARY_FRACTION =
    std::numeric_limits<double>::digits - std::numeric_limits<double>::min_exponent;  // 1074
constexpr int DECIMAL_EXACT_DIGITS = 16 + (DECIMAL_BINARY_FRACTION * 699 + 999) / 1000;  // 767
static_assert(DECIMAL_EXACT_DIGITS > std::numeric_limits<double>::max_exponent10 + 1);
// Room for them in whole limbs of 9 digits, the unit of the arithmetic.
constexpr int DECIMAL_LIMB_DIGITS = 9;
constexpr int DECIMAL_MAX_DIGITS =
    (DECIMAL_EXACT_DIGITS + DECIMAL_LIMB_DIGITS - 1) / DECIMAL_LIMB_DIGITS * DECIMAL_LIMB_DIGITS;

// The exact decimal expansion of a finite, positive double: its digits,
// without leading zeros, and the number of them before the decimal point (0
// or less for values below 0.1), so that v = 0.DIGITS * 10^point. Returns
// the number of digits.
int decimal_exact_digits(double v, char* digits, int* point);
