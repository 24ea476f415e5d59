// Test helpers: run the reader on a text, capture what is printed, and
// write polynomials down.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "common/types.h"

// The polynomial with these coefficients, the constant first.
CostPoly poly_of(std::initializer_list<float> coefs);
// a + b, term by term, the degree the larger of the two: the parser's sum.
CostPoly poly_sum(CostPoly a, CostPoly b);
// p times n and p times k, as the parser makes a loop's cost.
CostPoly poly_times_n(const CostPoly& p);
CostPoly poly_scale(const CostPoly& p, float k);
// The coefficients that carry meaning, the constant first.
std::vector<float> coefs(const CostPoly& p);

// Starts every module afresh, the token reader on a file that holds the
// text and then ends, read test_read_size() bytes at a time.
void reader_use_text(const std::string& text);
// The read size that the test run was started with: LOOPCOST_TEST_READ_SIZE
// in its environment, so that the reader's and parser's tests run again
// with refills every few bytes; 0 (a whole buffer) when unset.
size_t test_read_size();
// Whether the test run was started with LOOPCOST_TEST_PLAIN_SCAN in its
// environment, which makes the reader find words with its plain scan of 8
// bytes at a time, also where the machine has vectors.
bool test_plain_scan();

// Sends the program's output to a temporary file until stop_capture, which
// returns what was printed.
void start_capture();
std::string stop_capture();
