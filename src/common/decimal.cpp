#include "common/decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// A non-negative big integer in base 10^9, least significant limb first,
// wide enough for the digits of any double scaled to an integer. Scaling
// only ever multiplies, so no step holds more limbs than the result.
constexpr uint32_t LIMB_BASE = 1000000000;
constexpr int MAX_LIMBS = DECIMAL_MAX_DIGITS / DECIMAL_LIMB_DIGITS;
constexpr int LIMB_DIGITS = DECIMAL_LIMB_DIGITS;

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
        decimal_digits_before(chunk + LIMB_DIGITS, n->limbs[i], LIMB_DIGITS);
        int skip = 0;
        if (len == 0)
            while (skip < LIMB_DIGITS - 1 && chunk[skip] == '0')
                skip++;
        memcpy(out + len, chunk + skip, static_cast<size_t>(LIMB_DIGITS - skip));
        len += LIMB_DIGITS - skip;
    }
    return len;
}

int decimal_exact_digits(double v, char* digits, int* point)
{
    int exponent;
    double fraction = frexp(v, &exponent);
    // v = mantissa * 2^exponent with an integer mantissa of 53 bits at most
    constexpr int SIGNIFICAND_BITS = std::numeric_limits<double>::digits;  // 53
    uint64_t mantissa = static_cast<uint64_t>(ldexp(fraction, SIGNIFICAND_BITS));
    exponent -= SIGNIFICAND_BITS;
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
