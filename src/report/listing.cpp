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

// The walks keep their pending work on stacks instead of the call stack, so
// any depth is fine. The postorder walk never writes to the tree: a step is
// a node whose subtrees are being listed, and a chain of list nodes joined
// through right links shares one step, since their labels are all alike and
// come out together, after everything they hold.
struct PostorderStep {
    const StmtNode* node;  // the latest node of the step's chain
    uint64_t run : 63;     // nodes in the chain
    uint64_t on_right : 1; // the chain hangs on the right of the step below
};

// The walks' stacks, kept from print_reserve to print_release so that no
// allocation can fail once the report has begun.
static Stack<PostorderStep> steps;
static Stack<const StmtNode*> path;

void print_reserve(size_t depth)
{
    // Down to the deepest node the postorder walk holds a step for each
    // list and each loop, and the inorder walk a node for each list and the
    // one it stands on.
    stack_reserve(&steps, 2 * depth);
    stack_reserve(&path, depth + 1);
}

void print_release()
{
    stack_free(&steps);
    stack_free(&path);
}

// A step for the node, and one for each node down its left links.
static void push_left_path(const StmtNode* node, bool on_right)
{
    stack_push(&steps, PostorderStep{node, 1, on_right});
    for (node = node->left; node != nullptr; node = node->left)
        stack_push(&steps, PostorderStep{node, 1, false});
}

static void print_step(const PostorderStep& step, int64_t* counter)
{
    for (uint64_t i = 0; i < step.run; i++)
        print_node(step.node, (*counter)++);
}

// left subtree, right subtree, node
void walk_postorder(const StmtNode* root, int64_t* counter)
{
    steps.len = 0;
    push_left_path(root, false);
    while (steps.len > 0) {
        PostorderStep* step = stack_top(&steps);
        const StmtNode* right = step->node->right;
        if (right != nullptr) {
            // the left subtree is listed: on to the right one
            if (right->kind == STMTLIST && step->node->kind == STMTLIST) {
                step->node = right;
                step->run++;
                if (right->left != nullptr)
                    push_left_path(right->left, false);
            } else {
                push_left_path(right, true);
            }
            continue;
        }
        // everything below the step is listed, and so is the right subtree
        // of each step that it ends
        PostorderStep done;
        do {
            done = stack_pop(&steps);
            print_step(done, counter);
        } while (done.on_right);
    }
}

// left subtree, node, right subtree
void walk_inorder(const StmtNode* node, int64_t* counter)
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

void print_listings(const StmtNode* root)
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
