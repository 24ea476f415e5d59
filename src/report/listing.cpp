#include "report/listing.h"

#include <cstring>

#include "common/output.h"
#include "common/stack.h"
#include "report/format.h"

// Labels are copied whole, padding included, and then the length is kept.
constexpr size_t LABEL_SIZE = 16;

struct NodeLabel {
    char text[LABEL_SIZE];
    size_t len;
    int decimals;  // how the node's value follows the text; -1 for not at all
};

#define LABEL(text) {text}, sizeof text - 1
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
constexpr size_t ENTRY_MAX = 2 + 4 + LABEL_SIZE + FORMAT_BUFFER_SIZE;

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
    memcpy(p, label.text, LABEL_SIZE);
    p += label.len;
    if (label.decimals >= 0)
        p += format_fixed(p, node->value, label.decimals);
    out_commit(p);
}

// A spine is a node and the nodes down its chain of right links. In
// postorder a spine's nodes come after everything below them, last node
// first: the walk goes down the spine, listing each node's left subtree and
// reversing the right links behind it, then lists the spine on the way back
// up and restores the links. Only the left descents wait on the stack, so a
// long list costs nothing and a nest one entry per level.
struct SpineStep {
    StmtNode* node;  // the spine node whose left subtree is being listed
    StmtNode* back;  // the spine above it, linked backwards
};

// The walks' stacks, kept from print_reserve to print_release so that no
// allocation can fail once the report has begun.
static Stack<SpineStep> pending;
static Stack<StmtNode*> path;

void print_reserve(size_t depth)
{
    // a walk holds one entry per left link on the way down, and the inorder
    // walk the node it stands on
    stack_reserve(&pending, depth + 1);
    stack_reserve(&path, depth + 1);
}

void print_release()
{
    stack_free(&pending);
    stack_free(&path);
}

// left subtree, right subtree, node
void walk_postorder(StmtNode* node, int64_t* counter)
{
    pending.len = 0;
    StmtNode* back = nullptr;
    for (;;) {
        // down the spine, into each left subtree first
        while (node != nullptr) {
            if (node->left != nullptr) {
                stack_push(&pending, SpineStep{node, back});
                back = nullptr;
                node = node->left;
                continue;
            }
            StmtNode* next = node->right;
            node->right = back;
            back = node;
            node = next;
        }
        // and back up, listing it
        StmtNode* below = nullptr;
        while (back != nullptr) {
            print_node(back, (*counter)++);
            StmtNode* up = back->right;
            back->right = below;
            below = back;
            back = up;
        }
        if (pending.len == 0)
            break;
        // the left subtree is listed: the spine goes on to the right
        SpineStep step = stack_pop(&pending);
        node = step.node->right;
        step.node->right = step.back;
        back = step.node;
    }
}

// left subtree, node, right subtree
void walk_inorder(StmtNode* node, int64_t* counter)
{
    path.len = 0;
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
