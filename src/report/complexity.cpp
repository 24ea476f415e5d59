/*
 * Writes a cost polynomial term by term straight to the output, dropping near-zero coefficients
 * and hiding those near 1.
 */
#include "report/complexity.h"

#include "output/output.h"
#include "report/format.h"

static bool counts_as_zero(double c)
{
    // Written as negated compares because both are false for NaN, which therefore passes as zero.
    return !(c < -ZERO_EPS) && !(c > ZERO_EPS);
}

static bool is_implicit_one(double c)
{
    // NaN would pass here too, so the zero test has to come first.
    return !(c < ONE_LOW) && !(c > ONE_HIGH);
}

// Every coefficient shows two decimals.
constexpr int COEF_DECIMALS = 2;

static void print_value(double c)
{
    char text[FORMAT_BUFFER_SIZE];
    out_bytes(text, format_fixed(text, c, COEF_DECIMALS));
}

void print_complexity(CostPoly p)
{
    out_str("Time complexity: ");
    bool printed = false;
    for (int i = p.degree; i >= 1; i--) {
        double c = p.coef[i];
        if (counts_as_zero(c))
            continue;
        if (printed)
            out_str(" + ");
        if (!is_implicit_one(c)) {
            print_value(c);
            out_str(" * ");
        }
        out_str("n^");
        out_int(i);
        printed = true;
    }
    double c0 = p.coef[0];
    // With no term printed, even a zero constant is shown, as 0.00; a constant of 1 stays 1.00.
    if (!printed || !counts_as_zero(c0)) {
        if (printed)
            out_str(" + ");
        print_value(c0);
        out_str("\n");
    }
}
