/*
 * Works on cost polynomials by value, coef[i] belonging to n^i; coefficients above the degree may
 * be unset, so each loop stops there.
 */
#include "analysis/poly.h"

CostPoly poly_constant(float c)
{
    CostPoly p;
    p.degree = 0;
    p.coef[0] = c;
    return p;
}

CostPoly poly_add(CostPoly a, CostPoly b)
{
    CostPoly sum = a;
    int shared = a.degree < b.degree ? a.degree : b.degree;
    for (int i = 0; i <= shared; i++)
        sum.coef[i] = a.coef[i] + b.coef[i];
    for (int i = shared + 1; i <= b.degree; i++)
        sum.coef[i] = b.coef[i];
    if (b.degree > a.degree)
        sum.degree = b.degree;
    return sum;
}

CostPoly poly_times_n(CostPoly p)
{
    // Goes from the top down, so that no coefficient is overwritten before it moves: 3 + 2n
    // becomes 3n + 2n^2.
    for (int i = p.degree; i >= 0; i--)
        p.coef[i + 1] = p.coef[i];
    p.coef[0] = 0.0f;
    p.degree++;
    return p;
}

CostPoly poly_scale(CostPoly p, float k)
{
    for (int i = 0; i <= p.degree; i++)
        p.coef[i] = p.coef[i] * k;
    return p;
}
