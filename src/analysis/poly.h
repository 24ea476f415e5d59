// Cost polynomials, each result rounded to single precision. The
// operations are small and the parser calls them once per loop, on
// coefficients wherever they lie (raw pointers into its stack of costs),
// so they are defined here, where it can inline them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/types.h"

// How many coefficients poly_times_n_to and poly_scale_to may write at
// `out`, whatever the degree: the caller's room for them.
constexpr size_t POLY_OUT_COEFS = MAX_COEFS;

// A cost moves as a fixed number of coefficients, whatever lies above its
// degree coming along unread: the whole array, or, for the low degrees of
// most costs, the first POLY_LOW_COEFS (one 16-byte move). Both the source
// and the destination have room for the whole array.
constexpr int32_t POLY_LOW_COEFS = 4;
static_assert(POLY_LOW_COEFS < MAX_COEFS);
inline void poly_move_coefs(float* to, const float* from, int32_t degree, size_t whole)
{
    if (degree < POLY_LOW_COEFS)
        memcpy(to, from, POLY_LOW_COEFS * sizeof(float));
    else
        memcpy(to, from, whole * sizeof(float));
}

// sum = a + sum, term by term, with a given by its degree and coefficients
// wherever they lie (the parser's stack of costs); the degree is the
// larger of the two. Float addition is commutative, so each term is the
// same as in a + sum.
inline void poly_add_to(CostPoly* sum, int32_t a_degree, const float* a_coef)
{
    // a constant, the cost of most loops, without the loops
    if (a_degree == 0) {
        sum->coef[0] = a_coef[0] + sum->coef[0];
        return;
    }
    // a low degree that adds into the sum's own terms, one term at a time
    if (a_degree < POLY_LOW_COEFS && a_degree <= sum->degree) {
        static_assert(POLY_LOW_COEFS == 4, "a case for each low degree");
        switch (a_degree) {
        case 3:
            sum->coef[3] = a_coef[3] + sum->coef[3];
            [[fallthrough]];
        case 2:
            sum->coef[2] = a_coef[2] + sum->coef[2];
            [[fallthrough]];
        default:  // 1
            sum->coef[1] = a_coef[1] + sum->coef[1];
            sum->coef[0] = a_coef[0] + sum->coef[0];
        }
        return;
    }
    int shared = a_degree < sum->degree ? a_degree : sum->degree;
    for (int i = 0; i <= shared; i++)
        sum->coef[i] = a_coef[i] + sum->coef[i];
    for (int i = shared + 1; i <= a_degree; i++)
        sum->coef[i] = a_coef[i];
    if (a_degree > sum->degree)
        sum->degree = a_degree;
}

// p times n into `out`, POLY_OUT_COEFS coefficients: every coefficient
// moves up one power; returns the degree. The caller makes sure that p.degree is
// below MAX_COEFS - 1.
inline int32_t poly_times_n_to(const CostPoly& p, float* out)
{
    out[0] = 0.0f;
    // every coefficient but the last, which lies above the degree, so
    // that the move stays in `out`
    static_assert(sizeof p.coef / sizeof p.coef[0] == POLY_OUT_COEFS);
    poly_move_coefs(out + 1, p.coef, p.degree, POLY_OUT_COEFS - 1);
    return p.degree + 1;
}

// p times k, term by term, into `out` (at most POLY_OUT_COEFS
// coefficients); returns the degree, which stays, also when k is 0.
inline int32_t poly_scale_to(const CostPoly& p, float k, float* out)
{
    // a constant, the body of most loops, without the loop
    if (p.degree == 0) {
        out[0] = p.coef[0] * k;
        return 0;
    }
    for (int i = 0; i <= p.degree; i++)
        out[i] = p.coef[i] * k;
    return p.degree;
}
