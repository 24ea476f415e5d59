// The "Time complexity: " line.
#pragma once

#include "common/types.h"

// A coefficient within [-ZERO_EPS, ZERO_EPS] counts as zero; one within
// [ONE_LOW, ONE_HIGH] is shown as an implicit 1. NaN counts as zero.
constexpr double ZERO_EPS = 1e-6;
constexpr double ONE_LOW = 0.999999;
constexpr double ONE_HIGH = 1.000001;

// Prints the terms from the highest power of n down to the constant. When a
// term was printed and the constant counts as zero, the line is left
// without its line end.
void print_complexity(CostPoly p);
