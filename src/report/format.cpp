#include "report/format.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/bits.h"
#include "common/decimal.h"

constexpr int SIGNIFICANT_DIGITS = 17;

// Keeps `keep` digits, rounding up in magnitude when the first dropped digit
// is 5 or more. A carry out of the first digit adds one before the point.
static void round_digits(char* digits, int* len, int* point, int keep)
{
    if (keep >= *len)
        return;
    if (keep < 0) {
        *len = 0;
        return;
    }
    bool up = digits[keep] >= '5';
    *len = keep;
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9')
        i--;
    if (i >= 0) {
        digits[i]++;
        *len = i + 1;
    } else {
        digits[0] = '1';
        *len = 1;
        (*point)++;
    }
}

static size_t put_text(char* out, const char* text)
{
    size_t len = strlen(text);
    memcpy(out, text, len);
    return len;
}

// Below this, a float's digits at the printed precision are all among its
// first 17, and no rounding to 17 digits can move it across a half: the
// scaled value is rounded directly.
constexpr double FAST_LIMIT = 1e13;

// A float's fields: the stored significand bits below the exponent bits.
constexpr int FLOAT_FRACTION_BITS = std::numeric_limits<float>::digits - 1;  // 23
constexpr uint32_t FLOAT_FRACTION_MASK = (uint32_t{1} << FLOAT_FRACTION_BITS) - 1;
constexpr uint32_t FLOAT_HIDDEN_BIT = uint32_t{1} << FLOAT_FRACTION_BITS;
constexpr uint32_t FLOAT_EXPONENT_MASK = 0xffu;  // 8 bits, all ones for infinities and NaN
constexpr int FLOAT_BIAS = std::numeric_limits<float>::max_exponent - 1;  // 127
// A subnormal is its fraction times 2^-149; a normal float with biased
// exponent B is its significand times 2^(B - 150).
constexpr int SUBNORMAL_EXPONENT = std::numeric_limits<float>::min_exponent - std::numeric_limits<float>::digits;
constexpr int NORMAL_EXPONENT_OFFSET = FLOAT_BIAS + FLOAT_FRACTION_BITS;
static_assert(SUBNORMAL_EXPONENT == -149 && NORMAL_EXPONENT_OFFSET == 150);
static_assert(FLOAT_EXPONENT_MASK == (uint32_t{2} * FLOAT_BIAS + 1));
// The scaled significand, at most 2^24 * 100, has fewer bits than this: a
// larger shift leaves less than a half.
constexpr int SCALED_BITS = std::numeric_limits<float>::digits + 7;
static_assert((uint64_t{1} << std::numeric_limits<float>::digits) * 100 < (uint64_t{1} << SCALED_BITS));

// The common case: v is a float of moderate size. It is M * 2^E with M below
// 2^24, so v scaled by 10^decimals is an integer plus a binary fraction,
// rounded here with a half going away from zero. False when v is not such a
// value.
static bool format_float_quickly(char* out, double v, int decimals, size_t* len)
{
    // in range first: converting a double beyond the float range is
    // undefined
    if (!(std::fabs(v) < FAST_LIMIT))
        return false;
    float f = static_cast<float>(v);
    if (static_cast<double>(f) != v)
        return false;
    uint32_t bits = float_bits(f);
    uint32_t biased = (bits >> FLOAT_FRACTION_BITS) & FLOAT_EXPONENT_MASK;
    uint64_t mantissa = bits & FLOAT_FRACTION_MASK;
    int exponent = SUBNORMAL_EXPONENT;
    if (biased != 0) {
        mantissa |= FLOAT_HIDDEN_BIT;
        exponent = static_cast<int>(biased) - NORMAL_EXPONENT_OFFSET;
    }
    uint64_t unit = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    uint64_t scaled = mantissa * unit;
    uint64_t units;  // |v| * unit, rounded
    if (exponent >= 0) {
        units = scaled << exponent;
    } else if (-exponent <= SCALED_BITS) {
        int shift = -exponent;
        units = scaled >> shift;
        if (((scaled >> (shift - 1)) & 1) != 0)
            units++;
    } else {
        units = 0;  // below a half
    }
    // every digit of a 64-bit count, a point and a sign
    constexpr size_t UNITS_DIGITS = std::numeric_limits<uint64_t>::digits10 + 1;
    static_assert(FORMAT_MAX_DECIMALS < UNITS_DIGITS, "the decimals are among the count's digits");
    char digits[UNITS_DIGITS + 2];
    char* end = digits + sizeof digits;
    char* p = end;
    if (decimals > 0) {
        p = decimal_digits_before(p, units % unit, decimals);
        *--p = '.';
    }
    p = decimal_digits_before(p, units / unit, 1);
    if (std::signbit(v))
        *--p = '-';
    *len = static_cast<size_t>(end - p);
    memcpy(out, p, *len);
    return true;
}

size_t format_fixed(char* out, double v, int decimals)
{
    size_t quick;
    if (format_float_quickly(out, v, decimals, &quick))
        return quick;

    if (std::isnan(v))
        return put_text(out, "nan");
    char* p = out;
    if (std::signbit(v))
        *p++ = '-';
    if (std::isinf(v))
        return static_cast<size_t>(p - out) + put_text(p, "inf");

    char digits[DECIMAL_MAX_DIGITS];
    int len = 0;
    int point = 0;
    if (v != 0.0) {
        len = decimal_exact_digits(std::fabs(v), digits, &point);
        round_digits(digits, &len, &point, SIGNIFICANT_DIGITS);
        round_digits(digits, &len, &point, point + decimals);
    }
    auto digit_at = [&](int i) { return i >= 0 && i < len ? digits[i] : '0'; };
    if (point <= 0)
        *p++ = '0';
    for (int i = 0; i < point; i++)
        *p++ = digit_at(i);
    if (decimals > 0) {
        *p++ = '.';
        for (int i = 0; i < decimals; i++)
            *p++ = digit_at(point + i);
    }
    return static_cast<size_t>(p - out);
}
