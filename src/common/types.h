// The records and kind numbers that every subsystem shares.
#pragma once

#include <cstdint>

// Token kinds. The numbers appear in diagnostics, so they are fixed.
enum TokenKind : int32_t {
    TOK_BEGIN = 10,
    TOK_END = 11,
    TOK_LOOP = 12,
    TOK_OP = 13,
    TOK_NUMBER = 14,
    TOK_N = 15,
    TOK_EOF = 16,
};

// A cost polynomial in n: coef[i] is the factor of n^i. Only coef[0] to
// coef[degree] carry meaning; the degree is never lowered. What lies above
// the degree is whatever came along and is never read: a cost of a higher
// degree moves as the whole array, a fixed size that compiles to a few
// moves, and a constant as its one coefficient, so neither clears the
// rest.
constexpr int MAX_COEFS = 20;

struct CostPoly {
    int32_t degree;
    float coef[MAX_COEFS];
};

// Statement node kinds.
enum StmtKind : int32_t {
    STMTLIST = 0,    // left: first statement, right: rest of the list
    LOOP_STMT1 = 1,  // a loop over n; right: body
    LOOP_STMT2 = 2,  // a loop with a count in value; right: body
    OP_STMT = 3,     // an operation with its cost in value
};
constexpr int STMT_KIND_COUNT = 4;

// A link to a statement node: the node's index in the node pool, or NO_NODE.
using NodeIndex = uint32_t;
constexpr NodeIndex NO_NODE = 0;

struct StmtNode {
    int32_t kind;
    float value;
    NodeIndex left;
    NodeIndex right;
};
static_assert(sizeof(StmtNode) == 16, "a node is four 32-bit fields");
