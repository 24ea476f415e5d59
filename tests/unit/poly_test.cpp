/*
 * Checks adding cost polynomials, multiplying them by n and scaling them by a constant, with
 * coefficients written constant first. The helpers build inputs with poly_of and run one
 * operation. Most results come back through coefs, which returns exactly degree + 1 numbers, so
 * one vector comparison checks both the degree and the values. Further tests pin down
 * single-precision results: rounding, overflow, NaN and signed zero.
 */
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

// Sums of every low degree into sums of every degree around them, each
// term checked: the low degrees add term by term in place, the others take
// the general way.
TEST(Poly, AddOfEachDegreeAddsEachTerm)
{
    struct AddCase {
        std::vector<float> a, sum, want;
    };
    const AddCase cases[] = {
        {{1}, {10, 20}, {11, 20}},
        {{1, 2}, {10, 20}, {11, 22}},
        {{1, 2}, {10, 20, 30}, {11, 22, 30}},
        {{1, 2, 3}, {10, 20, 30}, {11, 22, 33}},
        {{1, 2, 3, 4}, {10, 20, 30, 40}, {11, 22, 33, 44}},
        {{1, 2, 3, 4}, {10, 20, 30, 40, 50}, {11, 22, 33, 44, 50}},
        {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, {11, 22, 33, 44, 55}},
        {{1, 2}, {10}, {11, 2}},
        {{1, 2, 3}, {10, 20}, {11, 22, 3}},
        {{1, 2, 3}, {10}, {11, 2, 3}},
        {{1, 2, 3, 4}, {10, 20}, {11, 22, 3, 4}},
    };
    for (const AddCase& c : cases) {
        CostPoly a = poly_of({}), sum = poly_of({});
        a.degree = static_cast<int32_t>(c.a.size()) - 1;
        sum.degree = static_cast<int32_t>(c.sum.size()) - 1;
        // what lies above a degree is never read: make it loud
        for (int i = 0; i < MAX_COEFS; i++) {
            a.coef[i] = i < static_cast<int>(c.a.size()) ? c.a[i] : 1e30f;
            sum.coef[i] = i < static_cast<int>(c.sum.size()) ? c.sum[i] : -1e30f;
        }
        // When the addend has the higher degree, its upper terms must replace the filler, not be
        // added to it. For {1, 2} into {10}, sum.coef[1] holds -1e30 beforehand and must become 2.
        poly_add_to(&sum, a.degree, a.coef);
        EXPECT_EQ(coefs(sum), c.want) << "degree " << a.degree << " into degree " << c.sum.size() - 1;
    }
}

TEST(Poly, AddNeverLowersTheDegree)
{
    // The leading terms cancel, 2 + -2 = 0, yet the degree stays 1, so a polynomial's top
    // coefficient may be zero.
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
    // From the end, 1 + 1 = 2 is formed first and 2^24 + 2 is a float. From the start, each 1 is
    // lost in turn to rounding.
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
    // Starting at degree 0, MAX_COEFS - 1 steps carry the single 1 to the highest index, leaving
    // zeros below it.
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
    // Zero times infinity is NaN, so a zero coefficient must be multiplied like the others, not
    // skipped.
    EXPECT_TRUE(std::isnan(p.coef[0]));
    EXPECT_TRUE(std::isinf(p.coef[1]));
    // -5 times 0 is -0, whose sign must survive too; a shortcut that stored plain zeros would fail
    // here.
    EXPECT_TRUE(std::signbit(poly_scale(poly_of({-5}), 0.0f).coef[0]));
}

}  // namespace
