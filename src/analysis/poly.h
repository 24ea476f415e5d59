// Cost polynomials: plain values, each result rounded to single precision.
#pragma once

#include "common/types.h"

// The polynomial of degree 0 with the constant c.
CostPoly poly_constant(float c);
// a + b, term by term; the degree is the larger of the two.
CostPoly poly_add(CostPoly a, CostPoly b);
// p times n: every coefficient moves up one power. The caller makes sure
// that p.degree is below MAX_COEFS - 1.
CostPoly poly_times_n(CostPoly p);
// p times k, term by term; the degree stays, also when k is 0.
CostPoly poly_scale(CostPoly p, float k);
