#include "report/listing.h"

#include <cstring>

#include "common/output.h"
#include "common/stack.h"
#include "report/format.h"

struct NodeLabel {
    const char* text;
    size_t len;
    int decimals;  // how the node's value follows the text; -1 for not at all
};

#define LABEL(text) text, sizeof text - 1
static const NodeLabel NODE_LABELS[] = {
    {LABEL("Stmtlist"), -1},    // STMTLIST
    {LABEL("LOOP-Stmt1"), -1},  // LOOP_STMT1
    {LABEL("LOOP-Stmt2 "), 0},  // LOOP_STMT2
    {LABEL("OP-Stmt "), 2},     // OP_STMT
};
#undef LABEL
static_assert(sizeof NODE_LABELS / sizeof NODE_LABELS[0] == STMT_KIND_COUNT);
static_assert(STMTLIST == 0 && LOOP_STMT1 == 1 && LOOP_STMT2 == 2 && OP_STMT == 3);

// separators, label and value together
constexpr size_t ENTRY_MAX = 2 + 4 + 16 + FORMAT_BUFFER_SIZE;

void print_node(const StmtNode* node, int64_t index)
{
    char* p = out_reserve(ENTRY_MAX);
    if (index > 0) {
        memcpy(p, ", ", 2);
        p += 2;
    }
    if (index % 5 == 0) {
        memcpy(p, "\n   ", 4);
        p += 4;
    }
    const NodeLabel& label = NODE_LABELS[node->kind];
    memcpy(p, label.text, label.len);
    p += label.len;
    if (label.decimals >= 0)
        p += format_fixed(p, node->value, label.decimals);
    out_commit(p);
}

// left subtree, right subtree, node
void walk_postorder(StmtNode* node, int64_t* counter)
{
    Stack<StmtNode*> path = {};
    StmtNode* done = nullptr;  // the node printed last
    while (node != nullptr || path.len > 0) {
        if (node != nullptr) {
            stack_push(&path, node);
            node = node->left;
            continue;
        }
        StmtNode* top = *stack_top(&path);
        if (top->right != nullptr && top->right != done) {
            node = top->right;
        } else {
            print_node(top, (*counter)++);
            done = stack_pop(&path);
        }
    }
    stack_free(&path);
}

// left subtree, node, right subtree
void walk_inorder(StmtNode* node, int64_t* counter)
{
    Stack<StmtNode*> path = {};
    while (node != nullptr || path.len > 0) {
        if (node != nullptr) {
            stack_push(&path, node);
            node = node->left;
            continue;
        }
        node = stack_pop(&path);
        print_node(node, (*counter)++);
        node = node->right;
    }
    stack_free(&path);
}

void print_listings(StmtNode* root)
{
    int64_t counter = 0;
    out_str("\nPostorder: ");
    walk_postorder(root, &counter);
    out_str("\n");
    counter = 0;
    out_str("\nInorder: ");
    walk_inorder(root, &counter);
    out_str("\n");
}
