// Test helpers: run the reader on a text, capture what is printed, and
// write polynomials down.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "common/types.h"

// The polynomial with these coefficients, the constant first.
CostPoly poly_of(std::initializer_list<float> coefs);
// The coefficients that carry meaning, the constant first.
std::vector<float> coefs(const CostPoly& p);

// Starts every module afresh, the token reader on a file that holds the
// text and then ends.
void reader_use_text(const std::string& text);

// Sends the program's output to a temporary file until stop_capture, which
// returns what was printed.
void start_capture();
std::string stop_capture();
