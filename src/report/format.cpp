#include "report/format.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

constexpr int SIGNIFICANT_DIGITS = 17;

// The longest exact decimal expansion of a double is that of the smallest
// subnormals, m * 2^-1074 = m * 5^1074 / 10^1074 with m below 2^53: 16
// digits for m, and less than log10 5 < 0.699 more for each factor of 5.
// A large value, below 2^1024, has at most 309.
constexpr int MAX_BINARY_FRACTION =
    std::numeric_limits<double>::digits - std::numeric_limits<double>::min_exponent;  // 1074
constexpr int MAX_EXACT_DIGITS = 16 + (MAX_BINARY_FRACTION * 699 + 999) / 1000;      // 767
static_assert(MAX_EXACT_DIGITS > std::numeric_limits<double>::max_exponent10 + 1);

// A non-negative big integer in base 10^9, least significant limb first,
// wide enough for the digits of any double scaled to an integer. Scaling
// only ever multiplies, so no step holds more limbs than the result.
constexpr uint32_t LIMB_BASE = 1000000000;
constexpr int LIMB_DIGITS = 9;
constexpr int MAX_LIMBS = (MAX_EXACT_DIGITS + LIMB_DIGITS - 1) / LIMB_DIGITS;

struct BigDecimal {
    uint32_t limbs[MAX_LIMBS];
    int count;
};

// Scaling multiplies by the largest powers of 2 and of 5 that a 32-bit
// factor holds.
constexpr int POWER_OF_TWO_STEP = 31;
constexpr int POWER_OF_FIVE_STEP = 13;

constexpr uint32_t power(uint32_t base, int exponent)
{
    uint32_t p = 1;
    while (exponent-- > 0)
        p *= base;
    return p;
}
static_assert(uint64_t{power(5, POWER_OF_FIVE_STEP)} * 5 > UINT32_MAX);

static void big_multiply(BigDecimal* n, uint32_t factor)
{
    uint64_t carry = 0;
    for (int i = 0; i < n->count; i++) {
        uint64_t product = uint64_t{n->limbs[i]} * factor + carry;
        n->limbs[i] = static_cast<uint32_t>(product % LIMB_BASE);
        carry = product / LIMB_BASE;
    }
    while (carry != 0) {
        n->limbs[n->count++] = static_cast<uint32_t>(carry % LIMB_BASE);
        carry /= LIMB_BASE;
    }
}

// Writes the decimal digits of n (no leading zeros) and returns their count.
static int big_digits(const BigDecimal* n, char* out)
{
    int len = 0;
    for (int i = n->count - 1; i >= 0; i--) {
        char chunk[LIMB_DIGITS];
        uint32_t limb = n->limbs[i];
        for (int k = LIMB_DIGITS - 1; k >= 0; k--) {
            chunk[k] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        int skip = 0;
        if (len == 0)
            while (skip < LIMB_DIGITS - 1 && chunk[skip] == '0')
                skip++;
        memcpy(out + len, chunk + skip, static_cast<size_t>(LIMB_DIGITS - skip));
        len += LIMB_DIGITS - skip;
    }
    return len;
}

// The exact decimal expansion of a finite, positive double: its digits and
// the number of them before the decimal point (0 or less for values below
// 1). Returns the number of digits.
static int exact_digits(double v, char* digits, int* point)
{
    int exponent;
    double fraction = frexp(v, &exponent);
    // v = mantissa * 2^exponent with an integer mantissa of 53 bits at most
    uint64_t mantissa = static_cast<uint64_t>(ldexp(fraction, 53));
    exponent -= 53;
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        exponent++;
    }
    BigDecimal n;
    n.count = 0;
    for (; mantissa != 0; mantissa /= LIMB_BASE)
        n.limbs[n.count++] = static_cast<uint32_t>(mantissa % LIMB_BASE);
    int shift = 0;
    if (exponent >= 0) {
        for (; exponent >= POWER_OF_TWO_STEP; exponent -= POWER_OF_TWO_STEP)
            big_multiply(&n, power(2, POWER_OF_TWO_STEP));
        big_multiply(&n, power(2, exponent));
    } else {
        // m / 2^k = m * 5^k / 10^k
        shift = -exponent;
        int k = shift;
        for (; k >= POWER_OF_FIVE_STEP; k -= POWER_OF_FIVE_STEP)
            big_multiply(&n, power(5, POWER_OF_FIVE_STEP));
        big_multiply(&n, power(5, k));
    }
    int len = big_digits(&n, digits);
    *point = len - shift;
    return len;
}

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
    float f = static_cast<float>(v);
    if (static_cast<double>(f) != v || !(std::fabs(v) < FAST_LIMIT))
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

    char digits[MAX_LIMBS * LIMB_DIGITS];
    int len = 0;
    int point = 0;
    if (v != 0.0) {
        len = exact_digits(std::fabs(v), digits, &point);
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
