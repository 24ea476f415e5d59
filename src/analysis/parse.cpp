// Every parse function stores the node it creates into the link it is
// handed (the caller's root, or a parent's left or right) before it returns,
// and for lists and loops before anything below them is parsed.
//
// Lists and loops nest without using the call stack: parse_stmtlist keeps one
// frame per open list on an explicit stack. A list's cost is summed when the
// list ends, from its end towards its start, by walking its chain of list
// nodes backwards: an operation's cost is read from its node, and a loop's
// cost waits on a stack of its own until then.
#include "analysis/parse.h"

#include <cstdint>

#include "analysis/poly.h"
#include "analysis/tree.h"
#include "common/exit.h"
#include "common/output.h"
#include "common/stack.h"
#include "reader/token.h"

// One open statement list, with the loop whose body it is.
struct ListFrame {
    StmtNode* first;   // the list's first STMTLIST node
    StmtNode* list;    // the list's STMTLIST node being filled
    StmtNode* loop;    // the loop whose body this is; empty for the program
};

static Stack<ListFrame> frames;
// The costs of finished loops whose lists are still open, each as its
// coefficients and then its degree, so that it takes no more room than the
// coefficients in use.
static Stack<float> costs;

// The most lists open at once in the last parse.
static size_t deepest;

static void push_frame(ListFrame frame)
{
    stack_push(&frames, frame);
    if (frames.len > deepest)
        deepest = frames.len;
}

size_t parse_depth()
{
    return deepest;
}

static const TokenText END_OF_INPUT = {"end of input", 12};

// The deepest nest of loops over n whose cost a CostPoly holds.
constexpr int MAX_N_NESTING = MAX_COEFS - 1;
static_assert(MAX_N_NESTING == 19, "the limit's message names it");

void parse_release()
{
    stack_free(&frames);
    stack_free(&costs);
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

// The cost of a finished list: the first statement's cost plus the cost of
// the rest, so the sums run from the list's end towards its start. The chain
// is reversed on the way to its end and restored on the way back, which
// meets the loops' costs in the reverse of the order they were pushed.
static CostPoly sum_costs(StmtNode* first)
{
    StmtNode* back = nullptr;
    for (StmtNode* node = first; node != nullptr;) {
        StmtNode* next = node->right;
        node->right = back;
        back = node;
        node = next;
    }
    StmtNode* rest = nullptr;
    CostPoly sum = statement_cost(back->left);
    for (StmtNode* node = back; node != nullptr;) {
        if (rest != nullptr)
            sum = poly_add(statement_cost(node->left), sum);
        StmtNode* previous = node->right;
        node->right = rest;
        rest = node;
        node = previous;
    }
    return sum;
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
    out_bytes(text.data, text.len);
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
    out_bytes(text.data, text.len);
    out_str(" ");
    out_int(kind);
    out_str(" num=");
    out_int(diagnostic_number(kind, value));
    out_str("!(5)\n");
    loopcost_exit(1);
}

// Consumes (advance 1) or looks at (advance 0) the current token: syntax
// error `number` unless it is the one wanted.
static void check(int advance, TokenKind wanted, int number)
{
    TokenText text = END_OF_INPUT;
    float value = 0.0f;
    TokenKind kind = token_fetch(advance, &text, &value);
    if (kind != wanted)
        syntax_error(number, kind, text);
}

static StmtNode* new_list(StmtNode** link)
{
    StmtNode* list = stmt_node_new(STMTLIST);
    *link = list;
    return list;
}

// operation = "OP" cost
// The cost stays in the node; the list reads it from there when it is summed.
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

// loop = "LOOP" header statement-list "END"
// Opens the loop: takes "LOOP" and the header, and starts the body's list.
// parse_loop_end finishes it once the body is parsed.
static void parse_loop(StmtNode** link, ListFrame* body)
{
    StmtNode* loop = stmt_node_new(LOOP_STMT1);
    *link = loop;
    check(1, TOK_LOOP, 3);
    // the header: n, or any other word as the count
    TokenText text;
    float count = 0.0f;
    if (token_next(&text, &count) != TOK_N) {
        loop->kind = LOOP_STMT2;
        loop->value = count;
    }
    body->loop = loop;
    body->first = body->list = new_list(&loop->right);
}

// The loop's closing "END", then its cost: the body's cost times n or times
// the count.
static CostPoly parse_loop_end(const ListFrame* body, CostPoly body_cost)
{
    check(1, TOK_END, 4);
    const StmtNode* loop = body->loop;
    if (loop->kind == LOOP_STMT1) {
        if (body_cost.degree >= MAX_N_NESTING) {
            out_str("Too many nested loops over n: at most 19 are supported!\n");
            loopcost_exit(1);
        }
        return poly_times_n(body_cost);
    }
    return poly_scale(body_cost, loop->value);
}

// statement = loop | operation
// An operation is parsed whole, its cost kept in its node; a loop is opened
// and its body's frame pushed. True when a loop was opened.
static bool parse_statement(StmtNode** link)
{
    TokenText text;
    float value;
    if (token_peek(&text, &value) == TOK_LOOP) {
        ListFrame body;
        parse_loop(link, &body);
        push_frame(body);
        return true;
    }
    parse_op(link);
    return false;
}

static bool list_goes_on()
{
    TokenText text;
    float value;
    TokenKind kind = token_peek(&text, &value);
    return kind == TOK_LOOP || kind == TOK_OP;
}

// statement-list = statement [statement-list]
// The list goes on exactly when the current token is "LOOP" or "OP".
CostPoly parse_stmtlist(StmtNode** link)
{
    size_t outer = frames.len;
    StmtNode* first = new_list(link);
    push_frame(ListFrame{first, first, nullptr});
    for (;;) {
        if (parse_statement(&stack_top(&frames)->list->left))
            continue;
        // the statement is complete: go on with its list, or close the
        // lists (and loops) that end here
        for (;;) {
            ListFrame* frame = stack_top(&frames);
            if (list_goes_on()) {
                frame->list = new_list(&frame->list->right);
                break;
            }
            CostPoly cost = sum_costs(frame->first);
            ListFrame done = stack_pop(&frames);
            if (frames.len == outer)
                return cost;
            push_cost(parse_loop_end(&done, cost));
        }
    }
}

// program = "BEGIN" statement-list "END"
CostPoly parse_program(StmtNode** root)
{
    deepest = 0;
    check(1, TOK_BEGIN, 1);
    CostPoly cost = parse_stmtlist(root);
    check(0, TOK_END, 2);  // looked at only: nothing after it is read
    parse_release();
    return cost;
}
