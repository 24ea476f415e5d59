// The parser: checks the grammar, builds the statement tree and costs it in
// the same pass. A syntax error prints its diagnostic and ends the process
// with status 1.
#pragma once

#include <cstddef>

#include "common/types.h"

// program = "BEGIN" statement-list "END"
// Stores the root list into *root and returns the program's cost. The
// closing "END" is only looked at; nothing after it is read.
CostPoly parse_program(NodeIndex* root);

// The deepest nesting of lists in the last program parsed, the program's
// own list counting as one: what the walks over its tree need.
size_t parse_depth();

// Releases the parser's work stacks (after an interrupted parse).
void parse_release();
