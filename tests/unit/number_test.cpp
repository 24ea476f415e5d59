#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <string>

#include "common/decimal.h"
#include "reader/number.h"

namespace {

struct NumberCase {
    const char* word;
    bool converts;
    float expected;  // compared bit for bit
};

const float INF = std::numeric_limits<float>::infinity();

const NumberCase NUMBER_CASES[] = {
    {"0", true, 0.0f},
    {"-0", true, -0.0f},
    {"+0", true, 0.0f},
    {"5", true, 5.0f},
    {"+5", true, 5.0f},
    {"-2.5", true, -2.5f},
    {"1e2", true, 100.0f},
    {"1E2", true, 100.0f},
    {"1e+2", true, 100.0f},
    {"25e-1", true, 2.5f},
    {".5", true, 0.5f},
    {"5.", true, 5.0f},
    {"1.e3", true, 1000.0f},
    {"-.25", true, -0.25f},
    {"0.125", true, 0.125f},
    {"007", true, 7.0f},
    // the number stops where the word can no longer continue it
    {"3x", true, 3.0f},
    {"0x10", true, 0.0f},
    {"1e", true, 1.0f},
    {"1e+", true, 1.0f},
    {"1e-x", true, 1.0f},
    {"100ergs", true, 100.0f},
    {"2.5.5", true, 2.5f},
    {"1e2e3", true, 100.0f},
    {"4-2", true, 4.0f},
    // correctly rounded to single precision
    {"0.1", true, 0.1f},
    {"2.675", true, 2.675f},
    {"0.999999", true, 0.999999f},
    {"1.000001", true, 1.000001f},
    {"16777217", true, 16777216.0f},   // a tie, to even
    {"16777219", true, 16777220.0f},   // a tie, to even
    {"16777217.000000001", true, 16777218.0f},
    {"3.4028235e38", true, 3.4028235e38f},
    {"340282356779733661637539395458142568447", true, 3.4028235e38f},  // just below the overflow point
    {"1e-45", true, 1e-45f},          // the smallest subnormal
    {"-1e-45", true, -1e-45f},
    {"1.17549435e-38", true, 1.17549435e-38f},
    {"0.000000000000000000000000000000000000000001", true, 0.000000000000000000000000000000000000000001f},
    {"12345678901234567890123456789", true, 12345678901234567890123456789.0f},
    {"0.1000000000000000000000000000001", true, 0.1f},
    // beyond the range: an infinity of its sign, or a zero
    {"1e39", true, INF},
    {"-1e39", true, -INF},
    {"1e999999999999999999", true, INF},
    {"1e-50", true, 0.0f},
    {"-1e-50", true, -0.0f},
    {"0e999999", true, 0.0f},
    // no number at the start
    {"", false, 0.0f},
    {"abc", false, 0.0f},
    {"inf", false, 0.0f},
    {"-inf", false, 0.0f},
    {"infinity", false, 0.0f},
    {"nan", false, 0.0f},
    {"NAN", false, 0.0f},
    {".", false, 0.0f},
    {"-", false, 0.0f},
    {"+", false, 0.0f},
    {"-.", false, 0.0f},
    {".e5", false, 0.0f},
    {"e5", false, 0.0f},
    {"+-1", false, 0.0f},
    {" 1", false, 0.0f},
};

unsigned bits(float f)
{
    unsigned u;
    memcpy(&u, &f, sizeof u);
    return u;
}

TEST(NumberScan, ConvertsOnlyDecimalForms)
{
    for (const NumberCase& c : NUMBER_CASES) {
        const float untouched = 42.0f;
        float value = untouched;
        bool converts = number_scan(c.word, strlen(c.word), &value);
        EXPECT_EQ(converts, c.converts) << "word '" << c.word << "'";
        float want = c.converts ? c.expected : untouched;
        EXPECT_EQ(bits(value), bits(want)) << "word '" << c.word << "' gave " << value;
    }
}

TEST(NumberScan, StopsAtTheGivenLength)
{
    float value = 0;
    ASSERT_TRUE(number_scan("123", 2, &value));
    EXPECT_EQ(value, 12.0f);
    std::string with_nul("7\0" "9", 3);
    ASSERT_TRUE(number_scan(with_nul.data(), with_nul.size(), &value));
    EXPECT_EQ(value, 7.0f);
}

TEST(NumberScan, LongWordsConvertWhole)
{
    std::string digits(5000, '0');
    digits += "15";
    float value = 0;
    ASSERT_TRUE(number_scan(digits.data(), digits.size(), &value));
    EXPECT_EQ(value, 15.0f);
    std::string fraction = "0." + std::string(60, '0') + "1e61";
    ASSERT_TRUE(number_scan(fraction.data(), fraction.size(), &value));
    EXPECT_EQ(value, 1.0f);
}

float scan(const std::string& word)
{
    float value = 42.0f;
    EXPECT_TRUE(number_scan(word.data(), word.size(), &value));
    return value;
}

// A word of a million bytes can lower the scale by a million; the exponent
// must not stop short of that and bring the value back into range.
TEST(NumberScan, HugeExponentsNeverComeBackIntoRange)
{
    const std::string zeros(999989, '0');
    const std::string million(1000000, '0');
    EXPECT_EQ(scan("." + zeros + "1e10000000"), INF);
    EXPECT_EQ(scan("-." + zeros + "1e10000000"), -INF);
    EXPECT_EQ(scan("." + zeros + "1e999999999999999999999999"), INF);
    // a million digits and a large negative exponent: an ordinary number
    EXPECT_EQ(scan("1" + million + "e-1000000"), 1.0f);
    EXPECT_EQ(scan("25" + million + "e-1000001"), 2.5f);
    EXPECT_EQ(scan("1" + million + "e-1000046"), 0.0f);
    // a million leading zeros and an exponent that just makes up for them
    EXPECT_EQ(scan("0." + zeros + "1e999995"), 100000.0f);
    EXPECT_EQ(scan("0." + zeros + "3e1000028"), 3e38f);
    EXPECT_EQ(scan("0." + zeros + "4e1000028"), INF);
    EXPECT_EQ(scan("1" + million + "e-99999999999999999999"), 0.0f);
}

// Plain words of up to eight digits, with the point anywhere and either
// sign, agree with the correctly rounded C library result.
TEST(NumberScan, PlainWordsAgreeWithCorrectRounding)
{
    for (long whole = 0; whole < 100000000; whole += 9973) {
        std::string digits = std::to_string(whole);
        // the point before each digit, after the last, or none
        for (size_t point = 0; point <= digits.size() + 1; point++) {
            for (const char* sign : {"", "-", "+"}) {
                std::string word = point <= digits.size()
                                       ? sign + digits.substr(0, point) + "." + digits.substr(point)
                                       : sign + digits;
                float value = 0;
                ASSERT_TRUE(number_scan(word.data(), word.size(), &value)) << word;
                ASSERT_EQ(bits(value), bits(strtof(word.c_str(), nullptr))) << word;
            }
        }
    }
}

// Every short decimal agrees with the correctly rounded C library result.
TEST(NumberScan, AgreesWithCorrectRoundingOnShortDecimals)
{
    char word[32];
    for (int mantissa = 0; mantissa < 20000; mantissa += 7) {
        for (int exponent = -45; exponent <= 39; exponent += 3) {
            int len = snprintf(word, sizeof word, "%d.%de%d", mantissa / 100, mantissa % 100, exponent);
            float value = 0;
            ASSERT_TRUE(number_scan(word, static_cast<size_t>(len), &value));
            ASSERT_EQ(bits(value), bits(strtof(word, nullptr))) << word;
        }
    }
}

// The exact decimal of a positive double, as a word: "0.DIGITS" "e" point.
std::string exact_word(double v)
{
    char digits[DECIMAL_MAX_DIGITS];
    int point;
    int len = decimal_exact_digits(v, digits, &point);
    return "0." + std::string(digits, static_cast<size_t>(len)) + "e" + std::to_string(point);
}

// The halfway point between two neighbouring floats decides on the last of
// any number of digits: exactly on it goes to the even float, the least bit
// above to the upper one, the least bit below to the lower one. Floats of
// every size: subnormal, normal, next to the largest.
TEST(NumberScan, HalfwayPointsDecideOnTheirLastDigit)
{
    std::mt19937 random(2026);
    std::vector<float> floats = {std::numeric_limits<float>::denorm_min(), 0x1p-149f * 2, 0x1p-126f,
                                 1.0f, 16777216.0f, std::numeric_limits<float>::max()};
    std::uniform_int_distribution<uint32_t> any_finite(1, 0x7f7fffff);
    for (int i = 0; i < 3000; i++) {
        uint32_t u = any_finite(random);
        float f;
        memcpy(&f, &u, sizeof f);
        floats.push_back(f);
    }
    for (float f : floats) {
        float up = nextafterf(f, INF);
        double upper = up == INF ? 0x1p128 : static_cast<double>(up);
        std::string half = exact_word((static_cast<double>(f) + upper) / 2);
        size_t e = half.find('e');
        std::string above = half.substr(0, e) + std::string(30, '0') + "1" + half.substr(e);
        // below: the digits just before the halfway point, cut short and
        // followed by nines
        std::string below = exact_word(static_cast<double>(f) + (upper - static_cast<double>(f)) * 0.4999);
        float even = (bits(f) & 1) == 0 ? f : up;
        ASSERT_EQ(bits(scan(half)), bits(even)) << half;
        ASSERT_EQ(bits(scan(above)), bits(up)) << above;
        ASSERT_EQ(bits(scan(below)), bits(f)) << below;
    }
}

// Words of many digits, near nothing in particular, agree with the correctly
// rounded C library result.
TEST(NumberScan, LongWordsAgreeWithCorrectRounding)
{
    std::mt19937 random(16);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(20, 120);
    std::uniform_int_distribution<int> exponent(-80, 60);
    for (int i = 0; i < 20000; i++) {
        std::string word;
        int n = length(random);
        for (int k = 0; k < n; k++)
            word += static_cast<char>('0' + digit(random));
        word.insert(static_cast<size_t>(digit(random)), ".");
        word += "e" + std::to_string(exponent(random));
        ASSERT_EQ(bits(scan(word)), bits(strtof(word.c_str(), nullptr))) << word;
    }
}

}  // namespace
