// Cost polynomials: plain values, each result rounded to single precision.
// The operations are small and the parser calls them once per statement,
// so they are defined here, where it can inline them.
#pragma once

#include <cstring>

#include "common/types.h"

// The polynomial of degree 0 with the constant c.
inline CostPoly poly_constant(float c)
{
    CostPoly p = {};
    p.coef[0] = c;
    return p;
}

// sum = a + sum, term by term, with a given by its degree and coefficients
// wherever they lie (the parser's stack of costs); the degree is the
// larger of the two. Float addition is commutative, so each term is the
// same as in a + sum.
inline void poly_add_to(CostPoly* sum, int32_t a_degree, const float* a_coef)
{
    int shared = a_degree < sum->degree ? a_degree : sum->degree;
    for (int i = 0; i <= shared; i++)
        sum->coef[i] = a_coef[i] + sum->coef[i];
    for (int i = shared + 1; i <= a_degree; i++)
        sum->coef[i] = a_coef[i];
    if (a_degree > sum->degree)
        sum->degree = a_degree;
}

// p times n: every coefficient moves up one power. The caller makes sure
// that p.degree is below MAX_COEFS - 1.
inline CostPoly poly_times_n(CostPoly p)
{
    // the whole array, a fixed size that compiles to a few moves; what
    // lies above the degree moves along unread
    CostPoly r;
    r.degree = p.degree + 1;
    r.coef[0] = 0.0f;
    memcpy(r.coef + 1, p.coef, sizeof p.coef - sizeof p.coef[0]);
    return r;
}

// p times k, term by term; the degree stays, also when k is 0.
inline CostPoly poly_scale(CostPoly p, float k)
{
    for (int i = 0; i <= p.degree; i++)
        p.coef[i] = p.coef[i] * k;
    return p;
}
