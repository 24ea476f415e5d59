#include "reader/number.h"

#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/bits.h"
#include "common/decimal.h"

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

constexpr uint64_t power_of_five(int k)
{
    uint64_t power = 1;
    for (int i = 0; i < k; i++)
        power *= 5;
    return power;
}
// the table goes exactly as far as the powers are exact
static_assert(power_of_five(MAX_EXACT_POWER) <= MAX_EXACT_SIGNIFICAND &&
              power_of_five(MAX_EXACT_POWER + 1) > MAX_EXACT_SIGNIFICAND);

// The digits that a uint64_t always holds.
constexpr int MAX_SIGNIFICANT_DIGITS = std::numeric_limits<uint64_t>::digits10;
static_assert(MAX_SIGNIFICANT_DIGITS == 19);

// The scale moves by one per digit, so it stays within the length of a word
// that fits in memory. The exponent saturates far beyond that and far below
// the range of int64_t: their sum can neither wrap nor come back into range.
constexpr int64_t EXPONENT_LIMIT = int64_t{1} << 56;
static_assert(EXPONENT_LIMIT < std::numeric_limits<int64_t>::max() / 4);

constexpr float INFINITE = std::numeric_limits<float>::infinity();

// The largest k with 10^k below x (0 < x < 1), as the compiler finds it.
constexpr int64_t power_of_ten_below(double x)
{
    int64_t k = 0;
    for (double p = 1.0; p >= x; p /= 10.0)
        k--;
    return k;
}

// Decimal magnitudes that settle a value without converting it: from 10^39
// up every value overflows, and below 10^-46 every value lies below half the
// smallest subnormal and rounds to zero.
constexpr int64_t OVERFLOW_MAGNITUDE = std::numeric_limits<float>::max_exponent10 + 2;
constexpr double HALF_SMALLEST = static_cast<double>(std::numeric_limits<float>::denorm_min()) / 2;
constexpr int64_t UNDERFLOW_MAGNITUDE = power_of_ten_below(HALF_SMALLEST);
static_assert(UNDERFLOW_MAGNITUDE == -46 && 1e-46 < HALF_SMALLEST && 1e-45 > HALF_SMALLEST);
static_assert(1e39 > std::numeric_limits<float>::max());

// The decimal digits of a word's number: the bytes from `start` to `end`,
// the point among them, and the decimal magnitude of their value, which
// is 0.DIGITS * 10^magnitude once leading zeros are dropped.
struct DigitRun {
    const char* word;
    size_t start;
    size_t end;
    int64_t magnitude;
};

// How the run's value compares with the positive double h: below (-1),
// equal (0) or above (1). Both are exact decimals; their digits are compared
// in order, so a run of any length takes one pass.
static int compare_with(const DigitRun& run, double h)
{
    char digits[DECIMAL_MAX_DIGITS];
    int point;
    int count = decimal_exact_digits(h, digits, &point);
    if (run.magnitude != point)
        return run.magnitude > point ? 1 : -1;
    int k = 0;
    bool leading = true;
    for (size_t i = run.start; i < run.end; i++) {
        char c = run.word[i];
        if (c == '.' || (leading && c == '0'))
            continue;
        leading = false;
        if (k < count) {
            if (c != digits[k])
                return c > digits[k] ? 1 : -1;
            k++;
        } else if (c != '0') {
            return 1;
        }
    }
    while (k < count && digits[k] == '0')
        k++;
    return k < count ? -1 : 0;
}

// Where the float after the largest would lie, 2^128: the largest float's
// halfway point towards it is where values start to overflow.
constexpr double PAST_LARGEST = 0x1p128;
static_assert(static_cast<double>(std::numeric_limits<float>::max()) == 0x1p128 - 0x1p104);

// A float's place on the line of doubles for the halfway points: its value,
// or PAST_LARGEST for infinity.
static double place_of(float f)
{
    return f == INFINITE ? PAST_LARGEST : static_cast<double>(f);
}

static bool is_odd(float f)
{
    return (float_bits(f) & 1) != 0;
}

// The approximation's error is below approx * 2^-45 (some 70 roundings of
// 2^-53 each, and digits dropped past the 19th, below 10^-18): a halfway
// point farther than that from it lies on the side that the approximation
// shows, and needs no comparison of digits.
constexpr double APPROXIMATION_ERROR = 0x1p-45;

static int side_of(const DigitRun& run, double approx, double halfway)
{
    double margin = approx * APPROXIMATION_ERROR;
    if (approx < halfway - margin)
        return -1;
    if (approx > halfway + margin)
        return 1;
    return compare_with(run, halfway);
}

// The float nearest to the run's value (positive), a tie going to the even
// one. `approx` lies within a tiny fraction of a float's step of the value,
// so the nearest float is approx's own or one of its two neighbours; the
// halfway points between them, compared with the digits, decide exactly.
static float round_exactly(const DigitRun& run, double approx)
{
    float f = static_cast<float>(approx);
    if (f != INFINITE) {
        float up = nextafterf(f, INFINITE);
        int side = side_of(run, approx, (place_of(f) + place_of(up)) / 2);
        if (side > 0 || (side == 0 && is_odd(f)))
            return up;
    }
    if (f != 0.0f) {
        float down = nextafterf(f, 0.0f);
        int side = side_of(run, approx, (place_of(down) + place_of(f)) / 2);
        if (side < 0 || (side == 0 && is_odd(f)))
            return down;
    }
    return f;
}

// significand * 10^scale in double precision: a few roundings, each far
// below a float's step.
static double approximate(uint64_t significand, int64_t scale)
{
    double power = 1.0;
    for (int64_t k = scale < 0 ? -scale : scale; k > 0; k--)
        power *= 10.0;
    double value = static_cast<double>(significand);
    return scale < 0 ? value / power : value * power;
}

// The most digits of a short number: its significand, and the power of ten
// that its point makes, are exact floats.
constexpr size_t SHORT_DIGITS = 7;

constexpr uint64_t largest_of_digits(size_t digits)
{
    uint64_t largest = 0;
    for (size_t i = 0; i < digits; i++)
        largest = largest * 10 + 9;
    return largest;
}
static_assert(largest_of_digits(SHORT_DIGITS) < MAX_EXACT_SIGNIFICAND && SHORT_DIGITS <= MAX_EXACT_POWER);

// An optional sign at word[*i], stepped over: whether it is a minus.
static bool read_sign(const char* word, size_t len, size_t* i)
{
    if (*i >= len || (word[*i] != '+' && word[*i] != '-'))
        return false;
    return word[(*i)++] == '-';
}

// Most words are short plain numbers: an optional sign, then at most
// SHORT_DIGITS digits with an optional point, and nothing after. Their
// significand and scale are exact floats, so Clinger's fast path settles
// them in one step. False for any other word.
static bool scan_short(const char* word, size_t len, float* value)
{
    size_t i = 0;
    bool negative = read_sign(word, len, &i);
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
    *value = negative ? -result : result;
    return true;
}

// Any other word: the digits are gathered up to what a uint64_t holds, and
// the rest only counted.
static bool scan_general(const char* word, size_t len, float* value)
{
    size_t i = 0;
    bool negative = read_sign(word, len, &i);

    size_t digits_start = i;
    uint64_t significand = 0;
    int kept = 0;          // significant digits held in significand
    bool dropped = false;  // a significant digit did not fit
    int64_t scale = 0;     // decimal exponent of the significand's last digit

    for (; i < len && is_digit(word[i]); i++) {
        if (kept < MAX_SIGNIFICANT_DIGITS) {
            significand = significand * 10 + static_cast<uint64_t>(word[i] - '0');
            kept += significand != 0;
        } else {
            dropped = true;
            scale++;
        }
    }
    bool has_point = i < len && word[i] == '.';
    if (has_point) {
        for (i++; i < len && is_digit(word[i]); i++) {
            if (kept < MAX_SIGNIFICANT_DIGITS) {
                significand = significand * 10 + static_cast<uint64_t>(word[i] - '0');
                kept += significand != 0;
                scale--;
            } else {
                dropped = true;
            }
        }
    }
    // the digits, and the point among them: at least one digit
    size_t digits_end = i;
    if (digits_end - digits_start == (has_point ? 1 : 0))
        return false;

    if (i < len && (word[i] == 'e' || word[i] == 'E')) {
        size_t j = i + 1;
        bool exponent_negative = read_sign(word, len, &j);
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
    // a digit is dropped only after 19 significant ones: a significand of 0
    // is the whole value
    if (significand == 0) {
        result = 0.0f;
    } else if (magnitude >= OVERFLOW_MAGNITUDE) {
        result = INFINITE;
    } else if (magnitude <= UNDERFLOW_MAGNITUDE) {
        result = 0.0f;
    } else if (!dropped && significand <= MAX_EXACT_SIGNIFICAND &&
               scale >= -MAX_EXACT_POWER && scale <= MAX_EXACT_POWER) {
        // Clinger's fast path
        float exact = static_cast<float>(significand);
        result = scale >= 0 ? exact * EXACT_POWERS[scale] : exact / EXACT_POWERS[-scale];
    } else {
        result = round_exactly(DigitRun{word, digits_start, digits_end, magnitude}, approximate(significand, scale));
    }
    *value = negative ? -result : result;
    return true;
}

bool number_scan(const char* word, size_t len, float* value)
{
    return (len > 0 && scan_short(word, len, value)) || scan_general(word, len, value);
}
