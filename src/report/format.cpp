#include "report/format.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    uint32_t biased = (bits >> 23) & 0xff;
    uint64_t mantissa = bits & 0x7fffff;
    int exponent = -149;
    if (biased != 0) {
        mantissa |= 0x800000;
        exponent = static_cast<int>(biased) - 150;
    }
    uint64_t unit = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    uint64_t scaled = mantissa * unit;
    uint64_t units;  // |v| * unit, rounded
    if (exponent >= 0) {
        units = scaled << exponent;
    } else if (exponent > -40) {
        int shift = -exponent;
        units = scaled >> shift;
        if (((scaled >> (shift - 1)) & 1) != 0)
            units++;
    } else {
        units = 0;  // far below a half
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    for (int i = 0; i < decimals; i++) {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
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
