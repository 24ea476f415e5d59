#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "report/format.h"

namespace {

std::string fixed(double v, int decimals)
{
    char text[FORMAT_BUFFER_SIZE];
    return std::string(text, format_fixed(text, v, decimals));
}

struct FormatCase {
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
    std::string want = "17976931348623157" + std::string(309 - 17, '0');
    EXPECT_EQ(fixed(std::numeric_limits<double>::max(), 0), want);
    EXPECT_EQ(fixed(-std::numeric_limits<double>::max(), 2), "-" + want + ".00");
}

TEST(FormatFixed, EighthsRoundHalvesAway)
{
    for (int k = -8000; k <= 8000; k++) {
        double v = k / 8.0;
        int hundredths = static_cast<int>(std::fabs(v) * 100 + 0.5);  // exact here
        char want[32];
        snprintf(want, sizeof want, "%s%d.%02d", std::signbit(v) ? "-" : "", hundredths / 100,
                 hundredths % 100);
        ASSERT_EQ(fixed(v, 2), want) << k << "/8";
    }
}

}  // namespace
