/*
 * Checks format_fixed at 0 and 2 decimals, against strings written out by hand and against a
 * slower reference. The reference takes the C library's "%.200f" text and rounds it as decimal
 * digits, first to 17 significant digits and then to the wanted decimals, so no binary arithmetic
 * can blur a tie. The table pins ties, signed zeros, huge values and non-finite ones, while the
 * sweeps cover eighths, random float bit patterns and three-decimal words. The random sweep has a
 * fixed seed, so a failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <limits>
#include <string>

#include "report/format.h"

namespace {

std::string fixed(double v, int decimals)
{
    // The returned length alone bounds the string, so nothing here relies on a terminating NUL.
    char text[FORMAT_BUFFER_SIZE];
    return std::string(text, format_fixed(text, v, decimals));
}

struct FormatCase {
    // Float entries widen to double without change, so 1.01f tests the float nearest to 1.01, not
    // the double.
    double value;
    int decimals;
    const char* expected;
};

const double INF = std::numeric_limits<double>::infinity();

const FormatCase FORMAT_CASES[] = {
    // halves round away from zero
    {0.125, 2, "0.13"},
    {-0.125, 2, "-0.13"},
    {0.375, 2, "0.38"},
    {2.5, 0, "3"},
    {3.5, 0, "4"},
    {0.5, 0, "1"},
    {-0.5, 0, "-1"},
    {1.5, 0, "2"},
    {0.005, 2, "0.01"},
    // below a half
    {2.675, 2, "2.67"},
    {static_cast<float>(2.675), 2, "2.67"},
    {0.4, 0, "0"},
    {0.001, 2, "0.00"},
    // the minus sign stays on zero
    {-0.4, 0, "-0"},
    {-0.001, 2, "-0.00"},
    {-0.0, 2, "-0.00"},
    {-0.0, 0, "-0"},
    {0.0, 2, "0.00"},
    {0.0, 0, "0"},
    // ordinary values
    {5, 2, "5.00"},
    {15, 2, "15.00"},
    {-1, 2, "-1.00"},
    {1.01f, 2, "1.01"},
    {0.99999f, 2, "1.00"},
    {0.999999f, 2, "1.00"},
    {99.995, 2, "100.00"},  // the double lies above the half; a carry into a new digit
    {99.994999, 2, "99.99"},
    {9.5, 0, "10"},
    {static_cast<float>(0.1), 2, "0.10"},
    {1234567.0, 0, "1234567"},
    {16777216.0f, 2, "16777216.00"},
    // 17 significant digits, then zeros
    {1e20f, 2, "100000002004087730000.00"},
    {3e38f, 2, "300000000549775580000000000000000000000.00"},
    {3.4028235e38f, 2, "340282346638528860000000000000000000000.00"},
    {3.4028235e38f, 0, "340282346638528860000000000000000000000"},
    {1e15 + 0.125, 2, "1000000000000000.10"},  // the 18th digit decides first
    {123456789012345678.0, 0, "123456789012345680"},
    {0.123456789012345678, 2, "0.12"},
    // tiny values
    {std::numeric_limits<double>::denorm_min(), 2, "0.00"},
    {-std::numeric_limits<float>::denorm_min(), 2, "-0.00"},
    {1e-30, 0, "0"},
    // not finite numbers
    {INF, 2, "inf"},
    {-INF, 2, "-inf"},
    {INF, 0, "inf"},
    {std::nan(""), 2, "nan"},
    {-std::nan(""), 2, "nan"},
    {0.0f * static_cast<float>(INF), 0, "nan"},
};

TEST(FormatFixed, PrintsEachValueExactly)
{
    for (const FormatCase& c : FORMAT_CASES)
        EXPECT_EQ(fixed(c.value, c.decimals), c.expected)
            << "value " << c.value << " with " << c.decimals << " decimals";
}

// Every float that is a multiple of 1/8 below 1000 prints its exact decimal
// form, its halves rounded away from zero.
TEST(FormatFixed, LargestDoubleKeepsSeventeenDigits)
{
    // The largest double has 309 digits before the point: 17 significant ones and 292 zeros. The
    // negative call with two decimals makes the longest text here, 313 characters.
    std::string want = "17976931348623157" + std::string(309 - 17, '0');
    EXPECT_EQ(fixed(std::numeric_limits<double>::max(), 0), want);
    EXPECT_EQ(fixed(-std::numeric_limits<double>::max(), 2), "-" + want + ".00");
}

TEST(FormatFixed, EighthsRoundHalvesAway)
{
    for (int k = -8000; k <= 8000; k++) {
        double v = k / 8.0;
        // v * 100 is k * 12.5, which a double holds exactly, so adding 0.5 and truncating rounds
        // halves up in magnitude: k = 3 gives 37.5, then 38, printed as 0.38.
        int hundredths = static_cast<int>(std::fabs(v) * 100 + 0.5);  // exact here
        char want[32];
        snprintf(want, sizeof want, "%s%d.%02d", std::signbit(v) ? "-" : "", hundredths / 100,
                 hundredths % 100);
        ASSERT_EQ(fixed(v, 2), want) << k << "/8";
    }
}

// Rounds the decimal text of a value's exact expansion the long way: to 17
// significant digits, then to the decimals, halves up in magnitude.
std::string round_text(std::string exact, int decimals)
{
    bool negative = exact[0] == '-';
    // Rounding works on the magnitude. The sign comes back at the end even if every digit became
    // zero, which gives "-0.00".
    if (negative)
        exact.erase(0, 1);
    size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1);
    // With the point removed, int_digits remembers where it stood: "99.995" becomes "99995" with
    // int_digits 2.
    int int_digits = static_cast<int>(point);
    // Keeps the first keep digits and zeroes the rest. With "99995" and keep 4, the 5 rounds up,
    // the carry turns every 9 into 0, and a 1 goes in front: "100000" with int_digits 3, which
    // reads 100.00.
    auto round_at = [&](int keep) {
        if (keep < 0 || keep >= static_cast<int>(digits.size()))
            return;
        // One digit is enough to decide, because an exact half goes up just like anything above
        // it.
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        for (size_t i = static_cast<size_t>(keep); i < digits.size(); i++)
            digits[i] = '0';
        for (int i = keep - 1; up && i >= 0; i--) {
            up = digits[static_cast<size_t>(i)] == '9';
            digits[static_cast<size_t>(i)] = up ? '0' : static_cast<char>(digits[static_cast<size_t>(i)] + 1);
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            int_digits++;
        }
    };
    // Leading zeros are not significant, so the 17 digits count from the first nonzero one. A zero
    // value has none and skips this step.
    size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos)
        round_at(static_cast<int>(first) + 17);
    // This must follow the 17-digit rounding, whose carry can move int_digits.
    round_at(int_digits + decimals);
    std::string whole = digits.substr(0, static_cast<size_t>(int_digits));
    // For a lone "0" the search finds nothing, and the minimum with size - 1 keeps that one zero.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string out = (negative ? "-" : "") + whole;
    if (decimals > 0)
        out += "." + digits.substr(static_cast<size_t>(int_digits), static_cast<size_t>(decimals));
    return out;
}

// Floats of every size agree with their exact expansion, as the C library
// prints it, rounded the long way.
TEST(FormatFixed, AgreesWithExactExpansionsOfFloats)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<uint32_t> any_bits;
    char exact[512];
    for (int i = 0; i < 300000; i++) {
        uint32_t b = any_bits(random);
        float f;
        memcpy(&f, &b, sizeof f);
        // The limit of 1e30 leaves at most 31 digits before the point, so the text with its 200
        // decimals fits in exact.
        if (!std::isfinite(f) || std::fabs(f) > 1e30f)
            continue;
        // The smallest float step, 2^-149, ends after 149 decimals, so 200 decimals show every
        // float in full.
        snprintf(exact, sizeof exact, "%.200f", static_cast<double>(f));
        for (int decimals : {0, 2})
            ASSERT_EQ(fixed(f, decimals), round_text(exact, decimals)) << exact;
    }
}

TEST(FormatFixed, AgreesWithExactExpansionsOfSmallDecimals)
{
    char word[32];
    char exact[512];
    for (int k = -200000; k <= 200000; k += 3) {
        snprintf(word, sizeof word, "%d.%03d", k / 1000, std::abs(k % 1000));
        // The double and the float nearest to a word such as "2.665" can lie on different sides of
        // the tie, so both are checked.
        for (double v : {strtod(word, nullptr), static_cast<double>(strtof(word, nullptr))}) {
            snprintf(exact, sizeof exact, "%.200f", v);
            for (int decimals : {0, 2})
                ASSERT_EQ(fixed(v, decimals), round_text(exact, decimals)) << word;
        }
    }
}

}  // namespace
