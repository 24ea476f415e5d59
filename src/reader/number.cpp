#include "reader/number.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/memory.h"

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Clinger's fast path: when the significand and the power of ten are both
// floats exactly, one multiplication or division rounds the value correctly.
// 10^k = 2^k * 5^k is exact while 5^k fits the 24-bit significand.
constexpr uint64_t MAX_EXACT_SIGNIFICAND = uint64_t{1} << std::numeric_limits<float>::digits;
static const float EXACT_POWERS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int MAX_EXACT_POWER = sizeof EXACT_POWERS / sizeof EXACT_POWERS[0] - 1;
static_assert(9765625 == 5 * 5 * 5 * 5 * 5 * 5 * 5 * 5 * 5 * 5 && MAX_EXACT_POWER == 10);
static_assert(9765625 < MAX_EXACT_SIGNIFICAND && 9765625 * 5 > MAX_EXACT_SIGNIFICAND);

// The digits that a uint64_t always holds.
constexpr int MAX_SIGNIFICANT_DIGITS = std::numeric_limits<uint64_t>::digits10;
static_assert(MAX_SIGNIFICANT_DIGITS == 19);

// The scale moves by one per digit, so it stays within the length of a word
// that fits in memory. The exponent saturates far beyond that and far below
// the range of int64_t: their sum can neither wrap nor come back into range.
constexpr int64_t EXPONENT_LIMIT = int64_t{1} << 56;
static_assert(EXPONENT_LIMIT < std::numeric_limits<int64_t>::max() / 4);

// Decimal magnitudes that settle a value without converting it: from 10^39
// up every value overflows, and below 10^-46 every value lies below half the
// smallest subnormal and rounds to zero.
constexpr int64_t OVERFLOW_MAGNITUDE = std::numeric_limits<float>::max_exponent10 + 2;
constexpr int64_t UNDERFLOW_MAGNITUDE = -46;
static_assert(1e-46 < static_cast<double>(std::numeric_limits<float>::denorm_min()) / 2);
static_assert(1e39 > std::numeric_limits<float>::max());

// A prefix that the fast path cannot settle goes to the C library, which
// rounds correctly; it is handed exactly the prefix that was recognised.
static float convert_slowly(const char* word, size_t len)
{
    char small[64];
    char* copy = len < sizeof small ? small : static_cast<char*>(mem_alloc(len + 1));
    memcpy(copy, word, len);
    copy[len] = '\0';
    float value = strtof(copy, nullptr);
    if (copy != small)
        mem_free(copy);
    return value;
}

// Most words are short plain numbers: an optional sign, then at most
// SHORT_DIGITS digits with an optional point, and nothing after. Their
// significand and scale are exact floats, so Clinger's fast path settles
// them in one step. False for any other word.
constexpr size_t SHORT_DIGITS = 7;
static_assert(9999999 < MAX_EXACT_SIGNIFICAND && SHORT_DIGITS <= MAX_EXACT_POWER);

static bool scan_short(const char* word, size_t len, float* value)
{
    size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (len - i > SHORT_DIGITS + 1 || i == len)
        return false;
    uint32_t significand = 0;
    size_t point = len;  // where the point is, if there is one
    for (size_t j = i; j < len; j++) {
        char c = word[j];
        if (is_digit(c))
            significand = significand * 10 + static_cast<uint32_t>(c - '0');
        else if (c == '.' && point == len)
            point = j;
        else
            return false;
    }
    size_t digits = len - i - (point != len);
    if (digits == 0 || digits > SHORT_DIGITS)
        return false;
    float exact = static_cast<float>(significand);
    float result = point == len ? exact : exact / EXACT_POWERS[len - 1 - point];
    *value = word[0] == '-' ? -result : result;
    return true;
}

// Any other word: the digits are gathered up to what a uint64_t holds, and
// the rest only counted.
static bool scan_general(const char* word, size_t len, float* value)
{
    size_t i = 0;
    bool negative = false;
    if (i < len && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        i++;
    }

    uint64_t significand = 0;
    int kept = 0;          // significant digits held in significand
    bool dropped = false;  // a significant digit did not fit
    int64_t scale = 0;     // decimal exponent of the significand's last digit
    int digits = 0;

    for (; i < len && is_digit(word[i]); i++, digits++) {
        if (kept < MAX_SIGNIFICANT_DIGITS) {
            significand = significand * 10 + static_cast<uint64_t>(word[i] - '0');
            kept += significand != 0;
        } else {
            dropped = true;
            scale++;
        }
    }
    if (i < len && word[i] == '.') {
        for (i++; i < len && is_digit(word[i]); i++, digits++) {
            if (kept < MAX_SIGNIFICANT_DIGITS) {
                significand = significand * 10 + static_cast<uint64_t>(word[i] - '0');
                kept += significand != 0;
                scale--;
            } else {
                dropped = true;
            }
        }
    }
    if (digits == 0)
        return false;

    if (i < len && (word[i] == 'e' || word[i] == 'E')) {
        size_t j = i + 1;
        bool exponent_negative = false;
        if (j < len && (word[j] == '+' || word[j] == '-')) {
            exponent_negative = word[j] == '-';
            j++;
        }
        if (j < len && is_digit(word[j])) {
            int64_t exponent = 0;
            for (; j < len && is_digit(word[j]); j++)
                if (exponent < EXPONENT_LIMIT)
                    exponent = exponent * 10 + (word[j] - '0');
            scale += exponent_negative ? -exponent : exponent;
            i = j;
        }
    }

    // the value lies below 10^magnitude and, unless it is zero, at or above
    // 10^(magnitude - 1)
    int64_t magnitude = scale + kept;
    float result;
    if (significand == 0 && !dropped) {
        result = 0.0f;
    } else if (magnitude >= OVERFLOW_MAGNITUDE) {
        result = std::numeric_limits<float>::infinity();
    } else if (magnitude <= UNDERFLOW_MAGNITUDE) {
        result = 0.0f;
    } else if (!dropped && significand <= MAX_EXACT_SIGNIFICAND &&
               scale >= -MAX_EXACT_POWER && scale <= MAX_EXACT_POWER) {
        // Clinger's fast path
        float exact = static_cast<float>(significand);
        result = scale >= 0 ? exact * EXACT_POWERS[scale] : exact / EXACT_POWERS[-scale];
    } else {
        *value = convert_slowly(word, i);
        return true;
    }
    *value = negative ? -result : result;
    return true;
}

bool number_scan(const char* word, size_t len, float* value)
{
    return (len > 0 && scan_short(word, len, value)) || scan_general(word, len, value);
}
