#include "reader/number.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/memory.h"

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that a float holds exactly.
static const float EXACT_POWERS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int MAX_EXACT_POWER = 10;
static_assert(sizeof EXACT_POWERS / sizeof EXACT_POWERS[0] == MAX_EXACT_POWER + 1);

constexpr uint64_t MAX_EXACT_SIGNIFICAND = uint64_t{1} << 24;
constexpr int MAX_SIGNIFICANT_DIGITS = 19;
constexpr long EXPONENT_CLAMP = 1000000;  // far beyond any float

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

bool number_scan(const char* word, size_t len, float* value)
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
    long scale = 0;        // decimal exponent of the significand's last digit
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
            long exponent = 0;
            for (; j < len && is_digit(word[j]); j++)
                if (exponent < EXPONENT_CLAMP)
                    exponent = exponent * 10 + (word[j] - '0');
            scale += exponent_negative ? -exponent : exponent;
            i = j;
        }
    }

    float result;
    if (significand == 0 && !dropped) {
        result = 0.0f;
    } else if (!dropped && significand <= MAX_EXACT_SIGNIFICAND &&
               scale >= -MAX_EXACT_POWER && scale <= MAX_EXACT_POWER) {
        // both operands are exact, so the one rounding is the correct one
        float exact = static_cast<float>(significand);
        result = scale >= 0 ? exact * EXACT_POWERS[scale] : exact / EXACT_POWERS[-scale];
    } else {
        *value = convert_slowly(word, i);
        return true;
    }
    *value = negative ? -result : result;
    return true;
}
