// The parser, in the grammar's order: program, statement-list (the machine
// that holds everything open), loop (opened and closed), operation; the
// helpers that they share come first.
//
// Lists and loops nest without using the call stack: parse_stmtlist keeps
// one frame per open list on an explicit stack (ListFrame). Nodes link by
// index: each rule returns the node that it made, and its caller links it.
// A syntax error ends the run at once; nothing that was built is looked at
// again.
#include "analysis/parse.h"

#include <cstdint>
#include <cstring>

#include "analysis/poly.h"
#include "analysis/tree.h"
#include "common/inline.h"
#include "output/exit.h"
#include "output/output.h"
#include "memory/stack.h"
#include "reader/token.h"

// One open statement list:
//
//     last ─right→ … ─right→ first      the list's nodes so far, linked
//     loop                              backwards while it is open; the
//                                       loop whose body it is
struct ListFrame {
    NodeIndex last;  // the list's latest STMTLIST node; right links run back
    NodeIndex loop;  // the loop whose body this is; none for the program
};

// The open lists around the innermost one, which the machine keeps in a
// local of its own.
static Stack<ListFrame> frames;
// The costs of finished loops whose lists are still open, each as its
// coefficients and then its degree, so that it takes no more room than the
// coefficients in use; the top entry is the latest loop's:
//
//     … │ c0 c1 … cd │ d │ c0 │ 0 │          (d and 0: degrees, as floats,
//         an older loop    the latest loop     exact up to 2^24)
//                                  len ─┘
//
// An operation's cost needs no entry: it is in its node. The costs wait
// here, not in a record per open list, because an open list may hold any
// number of finished loops, and a frame with room for one cost (84 bytes)
// would make a million-deep nest cost 84 MB of frames.
static Stack<float> costs;

static const TokenText END_OF_INPUT = token_text("end of input");

// The deepest nest of loops over n whose cost a CostPoly holds.
constexpr int MAX_N_NESTING = MAX_COEFS - 1;
static_assert(MAX_N_NESTING == 19, "the limit's message names it");

void parse_release()
{
    stack_free(&frames);
    stack_free(&costs);
}

// A cost takes the stack's room for its used coefficients and its degree,
// but is written as the whole coefficient array, a fixed size that
// compiles to a few moves: each push keeps room for that and the degree
// beyond its start. The loop's cost is made in place there, the body's
// times n or times the count, without a copy of its own.
constexpr size_t COST_PUSH_ROOM = POLY_OUT_COEFS + 1;
static void push_loop_cost(const StmtNode* loop, const CostPoly& body)
{
    stack_reserve(&costs, costs.len + COST_PUSH_ROOM);
    float* out = costs.items + costs.len;
    int32_t degree = loop->kind == LOOP_STMT1 ? poly_times_n_to(body, out) : poly_scale_to(body, loop->value, out);
    size_t terms = static_cast<size_t>(degree) + 1;
    out[terms] = static_cast<float>(degree);
    costs.len += terms + 1;
}

// Takes the cost on top of the stack off it: its degree, and where its
// coefficients lie, which stay readable until the next push.
static const float* pop_cost_in_place(int32_t* degree)
{
    *degree = static_cast<int32_t>(stack_pop(&costs));
    costs.len -= static_cast<size_t>(*degree) + 1;
    return costs.items + costs.len;
}

// The cost on top of the stack, taken off it. Copied as the whole array,
// like every move of a cost: what lies above its degree comes along unread.
static void pop_cost(CostPoly* p)
{
    const float* coef = pop_cost_in_place(&p->degree);
    // a constant, the cost of most loops, is one number
    if (p->degree == 0)
        p->coef[0] = coef[0];
    else
        poly_move_coefs(p->coef, coef, p->degree, MAX_COEFS);
}

// sum = the cost on top of the stack + sum, read where it lies.
static void add_popped_cost(CostPoly* sum)
{
    int32_t degree;
    const float* coef = pop_cost_in_place(&degree);
    poly_add_to(sum, degree, coef);
}

static const StmtNode* statement_of(NodeIndex list)
{
    return stmt_node(stmt_node(list)->left);
}

// The cost of the statement that a list node holds.
static void statement_cost(NodeIndex list, CostPoly* cost)
{
    const StmtNode* statement = statement_of(list);
    if (statement->kind == OP_STMT) {
        cost->degree = 0;
        cost->coef[0] = statement->value;
    } else {
        pop_cost(cost);
    }
}

// sum = the cost of the list node's statement + sum. An operation's cost is
// a constant, and adding a constant in front changes coef[0] alone: the
// same sum that poly_add_to makes, without building the polynomials.
static void add_statement_cost(NodeIndex list, CostPoly* sum)
{
    const StmtNode* statement = statement_of(list);
    if (statement->kind == OP_STMT)
        sum->coef[0] = statement->value + sum->coef[0];
    else
        add_popped_cost(sum);
}

static int32_t diagnostic_number(TokenKind kind, float value)
{
    if (kind != TOK_NUMBER || value != value)
        return 0;
    constexpr float INT32_END = static_cast<float>(uint32_t{1} << 31);  // 2^31, exact
    if (value >= INT32_END)
        return INT32_MAX;
    if (value <= -INT32_END)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Every diagnostic ends the run here: the word that it shows is the
// current token, and the input is left just after it.
[[noreturn]] static void fail()
{
    token_give_back();
    loopcost_exit(1);
}

// "Syntax error at 'TEXT' KIND (NO)!"
[[noreturn]] static void syntax_error(int number, TokenKind kind, TokenText text)
{
    out_str("Syntax error at '");
    out_word(text.data, text.len);
    out_str("' ");
    out_int(kind);
    out_str(" (");
    out_int(number);
    out_str(")!\n");
    fail();
}

// "Syntax error at TEXT KIND num=VALUE!(5)"
[[noreturn]] static void statement_error(TokenKind kind, TokenText text, float value)
{
    out_str("Syntax error at ");
    out_word(text.data, text.len);
    out_str(" ");
    out_int(kind);
    out_str(" num=");
    out_int(diagnostic_number(kind, value));
    out_str("!(5)\n");
    fail();
}

// The current token is looked at before it is consumed, so that an answer
// comes as soon as the word that decides it is complete, without waiting
// for the next one.

// Looks at the current token: syntax error `number` unless it is the one
// wanted.
static void check(TokenKind wanted, int number)
{
    TokenText text = END_OF_INPUT;
    float value;
    TokenKind kind = token_peek(&text, &value);
    if (kind != wanted)
        syntax_error(number, kind, text);
}

static void next()
{
    float value;
    token_next(&value);
}

// check, then consumes the token.
static inline void checknext(TokenKind wanted, int number)
{
    check(wanted, number);
    next();
}

// check, for a current token whose kind the machine has looked at already:
// one test of the kind per token.
static inline void check_kind(TokenKind current, TokenKind wanted, int number)
{
    if (current != wanted)
        check(wanted, number);
}

static bool starts_statement(TokenKind kind)
{
    return kind == TOK_LOOP || kind == TOK_OP;
}

// The cost of a finished list: its first statement's cost plus the cost of
// the rest, c1 + (c2 + (… + ck)). Float addition is not associative, so
// that order is part of the result: the sum starts at the list's end. The
// backward chain gives exactly that order, and the one pass that sums along
// it turns it forwards. An operation's cost is read from its node; a
// finished loop's cost waits on the costs stack, met again in the reverse
// of the order it was pushed.
//
// Before, while the list is open (frame.last = Lk, right links backwards):
//
//     Lk ─right→ Lk-1 ─right→ … ─right→ L1 ─right→ 0
//
// After (L1, the list's node in its parent, heads it; sums in Lk … L1):
//
//     L1 ─right→ L2 ─right→ … ─right→ Lk ─right→ 0
static void close_list(NodeIndex last, CostPoly* sum)
{
    statement_cost(last, sum);
    // the last node ends the forward chain; the rest turns around onto it
    StmtNode* end = stmt_node(last);
    NodeIndex rest = end->right;
    end->right = NO_NODE;
    stmt_chain_reverse(rest, last, [&](NodeIndex list) { add_statement_cost(list, sum); });
}

static void parse_stmtlist(ParseResult* program);
static NodeIndex open_loop(NodeMaker* maker);
static void close_loop(NodeIndex index, const CostPoly& body, TokenKind current);
static NodeIndex parse_op(NodeMaker* maker, TokenKind current);

// program = "BEGIN" statement-list "END"
PHASE ParseResult parse_program()
{
    ParseResult result = {};
    checknext(TOK_BEGIN, 1);
    parse_stmtlist(&result);
    check(TOK_END, 2);  // looked at only: nothing after it is read
    parse_release();
    return result;
}

// statement-list = statement [statement-list]
// statement      = loop | operation
// The machine: a "LOOP" opens a loop and its body's list; after every
// complete statement the list goes on exactly when the current token is
// "LOOP" or "OP", or else it closes, and with it the loop whose body it is.
// The machine stops when the list that closes is the program's.
// It fills in the whole result: the root, the cost, and the most lists open
// at once.
//
// The machine makes the nodes through a maker, and keeps the stack of open
// lists in a local, so that the compiler can hold both in registers; the
// stack's room goes back to `frames` whenever it grows, for parse_release.
static void parse_stmtlist(ParseResult* program)
{
    // the cost of the list that closed last: when it is a loop's body, the
    // body's cost, and at the end the program's
    CostPoly* closed = &program->cost;
    costs.len = 0;
    Stack<ListFrame> open = frames;
    open.len = 0;
    NodeMaker maker = stmt_maker_open();
    ListFrame innermost = {stmt_maker_make(&maker, STMTLIST, 0.0f, NO_NODE, NO_NODE), NO_NODE};
    program->root = innermost.last;
    size_t most_open = 1;
    TokenKind current = token_current_kind();
    for (;;) {
        if (current == TOK_LOOP) {
            // the loop's body, whose first node is the loop's right link,
            // is the innermost list now
            NodeIndex loop = open_loop(&maker);
            stmt_maker_node(&maker, innermost.last)->left = loop;
            if (open.len == open.cap) {
                open = stack_grown(open);
                frames = open;
            }
            open.items[open.len++] = innermost;
            innermost = ListFrame{stmt_maker_node(&maker, loop)->right, loop};
            // the stack and the innermost list
            if (open.len + 1 > most_open)
                most_open = open.len + 1;
            current = token_current_kind();
            continue;
        }
        NodeIndex op = parse_op(&maker, current);
        stmt_maker_node(&maker, innermost.last)->left = op;
        for (current = token_current_kind(); !starts_statement(current); current = token_current_kind()) {
            ListFrame done = innermost;
            close_list(done.last, closed);
            if (done.loop == NO_NODE) {
                stmt_maker_close(maker);
                program->depth = most_open;
                return;
            }
            innermost = open.items[--open.len];
            close_loop(done.loop, *closed, current);
        }
        // the list goes on: one more node at the head of its backward chain
        innermost.last = stmt_maker_make(&maker, STMTLIST, 0.0f, NO_NODE, innermost.last);
    }
}

// loop = "LOOP" header statement-list "END"
// open_loop takes "LOOP" and the header and makes the loop's node and its
// body's first node; the machine parses the body; close_loop takes the
// "END". The machine opens a loop only at "LOOP", so the first word needs
// no check of its own.
static NodeIndex open_loop(NodeMaker* maker)
{
    next();
    // the header: n, or any other word as the count
    float count = 0.0f;
    bool over_n = token_next(&count) == TOK_N;
    // the loop's node, its body's first node on its right
    NodeIndex body = stmt_maker_make(maker, STMTLIST, 0.0f, NO_NODE, NO_NODE);
    return over_n ? stmt_maker_make(maker, LOOP_STMT1, 0.0f, NO_NODE, body)
                  : stmt_maker_make(maker, LOOP_STMT2, count, NO_NODE, body);
}

// The loop's cost, on the costs stack: the body's cost times n, or times
// the count.
static void close_loop(NodeIndex index, const CostPoly& body, TokenKind current)
{
    check_kind(current, TOK_END, 4);
    const StmtNode* loop = stmt_node(index);
    if (loop->kind == LOOP_STMT1 && body.degree >= MAX_N_NESTING) {
        out_str("Too many nested loops over n: at most 19 are supported!\n");
        fail();
    }
    next();
    push_loop_cost(loop, body);
}

// operation = "OP" cost
// The cost stays in the node; the list reads it from there when it closes.
static NodeIndex parse_op(NodeMaker* maker, TokenKind current)
{
    if (current != TOK_OP) {
        TokenText text = END_OF_INPUT;
        float value = 0.0f;
        TokenKind kind = token_peek(&text, &value);
        statement_error(kind, text, value);
    }
    next();
    float cost = 0.0f;
    token_next(&cost);
    return stmt_maker_make(maker, OP_STMT, cost, NO_NODE, NO_NODE);
}
