#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/poly.h"
#include "support.h"

namespace {

TEST(Poly, AddKeepsTheLargerDegree)
{
    EXPECT_EQ(coefs(poly_sum(poly_of({1, 2, 3}), poly_of({4}))), (std::vector<float>{5, 2, 3}));
    EXPECT_EQ(coefs(poly_sum(poly_of({4}), poly_of({1, 2, 3}))), (std::vector<float>{5, 2, 3}));
    EXPECT_EQ(coefs(poly_sum(poly_of({1, 2}), poly_of({3, 4}))), (std::vector<float>{4, 6}));
}

TEST(Poly, AddNeverLowersTheDegree)
{
    CostPoly sum = poly_sum(poly_of({0, 2}), poly_of({0, -2}));
    EXPECT_EQ(sum.degree, 1);
    EXPECT_EQ(coefs(sum), (std::vector<float>{0, 0}));
}

TEST(Poly, AddRoundsEachSumToSinglePrecision)
{
    // 2^24 + 1 is not a float: the sum rounds to even
    CostPoly sum = poly_sum(poly_of({16777216.0f}), poly_of({1.0f}));
    EXPECT_EQ(sum.coef[0], 16777216.0f);
    // the order of a list's sums is part of the result
    CostPoly from_end = poly_sum(poly_of({16777216.0f}), poly_sum(poly_of({1}), poly_of({1})));
    CostPoly from_start = poly_sum(poly_sum(poly_of({16777216.0f}), poly_of({1})), poly_of({1}));
    EXPECT_EQ(from_end.coef[0], 16777218.0f);
    EXPECT_EQ(from_start.coef[0], 16777216.0f);
}

TEST(Poly, AddOverflowsToInfinity)
{
    float max = std::numeric_limits<float>::max();
    EXPECT_TRUE(std::isinf(poly_sum(poly_of({max}), poly_of({max})).coef[0]));
}

TEST(Poly, TimesNMovesEveryCoefficientUp)
{
    CostPoly p = poly_times_n(poly_of({3, 2}));
    EXPECT_EQ(p.degree, 2);
    EXPECT_EQ(coefs(p), (std::vector<float>{0, 3, 2}));
}

TEST(Poly, TimesNReachesTheLastCoefficient)
{
    CostPoly p = poly_of({1});
    for (int i = 0; i < MAX_COEFS - 1; i++)
        p = poly_times_n(p);
    EXPECT_EQ(p.degree, MAX_COEFS - 1);
    EXPECT_EQ(p.coef[MAX_COEFS - 1], 1.0f);
    for (int i = 0; i < MAX_COEFS - 1; i++)
        EXPECT_EQ(p.coef[i], 0.0f);
}

TEST(Poly, ScaleKeepsTheDegree)
{
    CostPoly p = poly_scale(poly_of({1, 2}), 0.0f);
    EXPECT_EQ(p.degree, 1);
    EXPECT_EQ(coefs(p), (std::vector<float>{0, 0}));
    EXPECT_EQ(coefs(poly_scale(poly_of({2, -4}), 2.5f)), (std::vector<float>{5, -10}));
}

TEST(Poly, ScaleOfZeroByInfinityIsNaN)
{
    float inf = std::numeric_limits<float>::infinity();
    CostPoly p = poly_scale(poly_of({0, 1}), inf);
    EXPECT_TRUE(std::isnan(p.coef[0]));
    EXPECT_TRUE(std::isinf(p.coef[1]));
    EXPECT_TRUE(std::signbit(poly_scale(poly_of({-5}), 0.0f).coef[0]));
}

}  // namespace
