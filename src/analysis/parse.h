// The parser: checks the grammar, builds the statement tree and costs it in
// the same pass. A syntax error prints its diagnostic and ends the process
// with status 1.
#pragma once

#include <cstddef>

#include "common/types.h"

// What parsing a program hands back.
struct ParseResult {
    CostPoly cost;   // the program's cost
    NodeIndex root;  // the tree's root list
    size_t depth;    // the deepest nesting of lists, the program's own list
                     // counting as one: what the walks over the tree need
};
// The depth is the parser's to measure: the report must secure its walks'
// stacks before its first byte, and the tree could tell its depth only by a
// walk of its own over every node, while the parser has the open lists in
// hand and counts them for one compare per list.

// program = "BEGIN" statement-list "END"
// The closing "END" is only looked at; nothing after it is read.
ParseResult parse_program();

// Releases the parser's work stacks (after an interrupted parse).
void parse_release();
