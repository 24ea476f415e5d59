// Conversion of a word to a single-precision number.
#pragma once

#include <cstddef>

// Converts the longest prefix of the word that is a decimal number: an
// optional sign, digits with an optional point (at least one digit in all),
// then, only after a digit, an optional exponent ("e" or "E", an optional
// sign, digits). The result is correctly rounded to single precision; a value
// too large becomes an infinity of its sign. Returns false, leaving *value
// unwritten, when the word does not start with a number.
bool number_scan(const char* word, size_t len, float* value);
