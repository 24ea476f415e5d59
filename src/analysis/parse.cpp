// The parser reads the file top to bottom like the grammar: program,
// statement-list (the machine that holds everything open), loop (opened and
// closed), operation.
//
// Lists and loops nest without using the call stack: parse_stmtlist keeps
// one frame per open list on an explicit stack,
//
//     frame   last ─right→ … ─right→ first      the list's nodes so far,
//             loop                              linked backwards while open;
//                                               the loop whose body it is
//
// A list's cost is its first statement's cost plus the cost of the rest,
// c1 + (c2 + (… + ck)). Float addition is not associative, so that order is
// part of the result: the sum must start at the list's end. The backward
// chain gives exactly that order when the list's "END" arrives, and the one
// pass that sums along it turns it forwards. An operation's cost is read
// from its node; a finished loop's cost waits on a stack of its own, met
// again in the reverse of the order it was pushed.
//
// Every node is stored into the link it belongs to when it is made (the
// root, or a parent's left or right), except a list's later nodes, which
// are linked forwards when the list closes. A syntax error ends the run at
// once; nothing that was built is looked at again.
#include "analysis/parse.h"

#include <cstdint>

#include "analysis/poly.h"
#include "analysis/tree.h"
#include "common/exit.h"
#include "common/output.h"
#include "common/stack.h"
#include "reader/token.h"

// One open statement list.
struct ListFrame {
    StmtNode* last;  // the list's latest STMTLIST node; right links run back
    StmtNode* loop;  // the loop whose body this is; empty for the program
};

static Stack<ListFrame> frames;
// The costs of finished loops whose lists are still open, each as its
// coefficients and then its degree, so that it takes no more room than the
// coefficients in use.
static Stack<float> costs;
// The most lists open at once in the last parse.
static size_t deepest;

static const TokenText END_OF_INPUT = {"end of input", 12};

// The deepest nest of loops over n whose cost a CostPoly holds.
constexpr int MAX_N_NESTING = MAX_COEFS - 1;
static_assert(MAX_N_NESTING == 19, "the limit's message names it");

void parse_release()
{
    stack_free(&frames);
    stack_free(&costs);
}

size_t parse_depth()
{
    return deepest;
}

static void push_cost(CostPoly p)
{
    for (int i = 0; i <= p.degree; i++)
        stack_push(&costs, p.coef[i]);
    stack_push(&costs, static_cast<float>(p.degree));
}

static CostPoly pop_cost()
{
    CostPoly p;
    p.degree = static_cast<int32_t>(stack_pop(&costs));
    for (int i = p.degree; i >= 0; i--)
        p.coef[i] = stack_pop(&costs);
    return p;
}

static CostPoly statement_cost(const StmtNode* statement)
{
    return statement->kind == OP_STMT ? poly_constant(statement->value) : pop_cost();
}

static int32_t diagnostic_number(TokenKind kind, float value)
{
    if (kind != TOK_NUMBER || value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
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
    loopcost_exit(1);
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
    loopcost_exit(1);
}

// Looks at the current token only: syntax error `number` unless it is the
// one wanted.
static void check(TokenKind wanted, int number)
{
    TokenText text = END_OF_INPUT;
    float value;
    TokenKind kind = token_peek(&text, &value);
    if (kind != wanted)
        syntax_error(number, kind, text);
}

// Consumes the current token: syntax error `number` unless it is the one
// wanted.
static void checknext(TokenKind wanted, int number)
{
    TokenText text = END_OF_INPUT;
    float value;
    TokenKind kind = token_next(&text, &value);
    if (kind != wanted)
        syntax_error(number, kind, text);
}

static bool current_is(TokenKind kind)
{
    TokenText text;
    float value;
    return token_peek(&text, &value) == kind;
}

static bool list_goes_on()
{
    return current_is(TOK_LOOP) || current_is(TOK_OP);
}

// A list's first node, stored into its link at once.
static StmtNode* first_list_node(StmtNode** link)
{
    StmtNode* list = stmt_node_new(STMTLIST);
    *link = list;
    return list;
}

// Opens a list: its frame on the stack, with its first node.
static void open_list(StmtNode** link, StmtNode* loop)
{
    stack_push(&frames, ListFrame{first_list_node(link), loop});
    if (frames.len > deepest)
        deepest = frames.len;
}

// The cost of a finished list, summed from its end towards its start along
// the backward chain, which the same pass turns forwards.
static CostPoly close_list(StmtNode* last)
{
    CostPoly sum = statement_cost(last->left);
    stmt_chain_reverse(last, [&](const StmtNode* list) {
        if (list != last)
            sum = poly_add(statement_cost(list->left), sum);
    });
    return sum;
}

static StmtNode* open_loop(StmtNode** link);
static CostPoly close_loop(const StmtNode* loop, CostPoly body);
static void parse_op(StmtNode** link);

// statement-list = statement [statement-list]
// statement      = loop | operation
// The machine: a "LOOP" opens a loop and its body's list; after every
// complete statement the list goes on exactly when the current token is
// "LOOP" or "OP", or else it closes, and with it the loop whose body it is.
// The machine stops when the list that closes is the program's.
static CostPoly parse_stmtlist(StmtNode** link)
{
    frames.len = 0;
    costs.len = 0;
    open_list(link, nullptr);
    for (;;) {
        StmtNode** statement = &stack_top(&frames)->last->left;
        if (current_is(TOK_LOOP)) {
            StmtNode* loop = open_loop(statement);
            open_list(&loop->right, loop);
            continue;
        }
        parse_op(statement);
        while (!list_goes_on()) {
            ListFrame done = stack_pop(&frames);
            CostPoly cost = close_list(done.last);
            if (done.loop == nullptr)
                return cost;
            push_cost(close_loop(done.loop, cost));
        }
        // the list goes on: one more node at the head of its backward chain
        ListFrame* frame = stack_top(&frames);
        StmtNode* next = stmt_node_new(STMTLIST);
        next->right = frame->last;
        frame->last = next;
    }
}

// program = "BEGIN" statement-list "END"
CostPoly parse_program(StmtNode** root)
{
    deepest = 0;
    checknext(TOK_BEGIN, 1);
    CostPoly cost = parse_stmtlist(root);
    check(TOK_END, 2);  // looked at only: nothing after it is read
    parse_release();
    return cost;
}

// loop = "LOOP" header statement-list "END"
// open_loop takes "LOOP" and the header and makes the loop's node; the
// machine parses the body; close_loop takes the "END".
static StmtNode* open_loop(StmtNode** link)
{
    StmtNode* loop = stmt_node_new(LOOP_STMT1);
    *link = loop;
    checknext(TOK_LOOP, 3);
    // the header: n, or any other word as the count
    TokenText text;
    float count = 0.0f;
    if (token_next(&text, &count) != TOK_N) {
        loop->kind = LOOP_STMT2;
        loop->value = count;
    }
    return loop;
}

// The loop's cost: the body's cost times n, or times the count.
static CostPoly close_loop(const StmtNode* loop, CostPoly body)
{
    checknext(TOK_END, 4);
    if (loop->kind == LOOP_STMT1) {
        if (body.degree >= MAX_N_NESTING) {
            out_str("Too many nested loops over n: at most 19 are supported!\n");
            loopcost_exit(1);
        }
        return poly_times_n(body);
    }
    return poly_scale(body, loop->value);
}

// operation = "OP" cost
// The cost stays in the node; the list reads it from there when it closes.
static void parse_op(StmtNode** link)
{
    TokenText text = END_OF_INPUT;
    float value = 0.0f;
    TokenKind kind = token_next(&text, &value);
    if (kind != TOK_OP)
        statement_error(kind, text, value);
    float cost = 0.0f;
    token_next(&text, &cost);
    StmtNode* op = stmt_node_new(OP_STMT);
    *link = op;
    op->value = cost;
}
