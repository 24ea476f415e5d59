#include "report/listing.h"

#include <cstring>
#include <limits>

#include "analysis/tree.h"
#include "common/bits.h"
#include "output/output.h"
#include "memory/stack.h"
#include "report/format.h"

constexpr int ENTRIES_PER_LINE = 5;

// A label's whole text, its value included. Texts are copied in fixed-size
// parts, padding and all, and then the length is kept: one copy per entry
// for a label of up to LABEL_SHORT_SIZE bytes, two for a longer one.
constexpr size_t LABEL_TEXT_SIZE = 64;
constexpr size_t LABEL_SHORT_SIZE = 16;
// the longest: the longest prefix, a sign, a float's integer digits, the
// point and the decimals
constexpr size_t FLOAT_INTEGER_DIGITS = std::numeric_limits<float>::max_exponent10 + 1;  // 39
static_assert(sizeof "LOOP-Stmt2 " - 1 + 1 + FLOAT_INTEGER_DIGITS + 1 + FORMAT_MAX_DECIMALS <= LABEL_TEXT_SIZE);

struct LabelText {
    char text[LABEL_TEXT_SIZE];
    size_t len;
};

struct NodeLabel {
    LabelText label;
    int decimals;  // how the node's value follows the text; -1 for not at all
};

#define LABEL(text) {{text}, sizeof text - 1}
static constexpr NodeLabel NODE_LABELS[] = {
    {LABEL("Stmtlist"), -1},    // STMTLIST
    {LABEL("LOOP-Stmt1"), -1},  // LOOP_STMT1
    {LABEL("LOOP-Stmt2 "), 0},  // LOOP_STMT2
    {LABEL("OP-Stmt "), 2},     // OP_STMT
};
#undef LABEL
static_assert(sizeof NODE_LABELS / sizeof NODE_LABELS[0] == STMT_KIND_COUNT);
static_assert(STMTLIST == 0 && LOOP_STMT1 == 1 && LOOP_STMT2 == 2 && OP_STMT == 3);

// Finished labels of nodes with values, by kind and value bits: a program's
// costs and counts repeat, and formatting each one afresh would be most of
// the listing's work. A small direct-mapped table is enough.
struct CachedLabel {
    uint32_t bits;
    int32_t kind;  // an empty slot holds STMTLIST, which is never looked up
    LabelText label;
};
constexpr int LABEL_CACHE_BITS = 6;
static CachedLabel label_cache[1 << LABEL_CACHE_BITS];

// Formats the node's label into the slot.
static void fill_label(CachedLabel* slot, const StmtNode* node, uint32_t bits)
{
    const NodeLabel& kind = NODE_LABELS[node->kind];
    slot->kind = node->kind;
    slot->bits = bits;
    slot->label = kind.label;
    slot->label.len += format_fixed(slot->label.text + kind.label.len, node->value, kind.decimals);
}

// The kinds whose label is their text alone come first.
static_assert(NODE_LABELS[STMTLIST].decimals < 0 && NODE_LABELS[LOOP_STMT1].decimals < 0 &&
              NODE_LABELS[LOOP_STMT2].decimals >= 0 && NODE_LABELS[OP_STMT].decimals >= 0);

static inline const LabelText* label_of(const StmtNode* node)
{
    if (node->kind <= LOOP_STMT1)
        return &NODE_LABELS[node->kind].label;
    uint32_t bits = float_bits(node->value);
    CachedLabel* slot = &label_cache[fibonacci_slot(bits ^ static_cast<uint32_t>(node->kind), LABEL_CACHE_BITS)];
    if (slot->kind != node->kind || slot->bits != bits)
        fill_label(slot, node, bits);
    return &slot->label;
}

constexpr char SEPARATOR[] = ", ";
constexpr char LINE_BREAK[] = "\n   ";  // and the three spaces of the indent
constexpr size_t SEPARATOR_LEN = sizeof SEPARATOR - 1;
constexpr size_t LINE_BREAK_LEN = sizeof LINE_BREAK - 1;
// the most that one entry writes: separator, line break and label
constexpr size_t ENTRY_MAX = SEPARATOR_LEN + LINE_BREAK_LEN + LABEL_TEXT_SIZE;

// Where a listing stands: the lines begun, how many more entries fit on the
// current line before the next line break (so that the entries printed are
// lines * 5 - line_room), and the output's cursor, where the next entry
// goes. A walk keeps it in a local, so that the compiler can hold it in
// registers, and commits the cursor when it is done (place_close).
struct ListingPlace {
    int64_t lines;
    int line_room;
    OutCursor out;
};

static ListingPlace place_at(int64_t index)
{
    int on_line = static_cast<int>(index % ENTRIES_PER_LINE);
    int64_t lines = index / ENTRIES_PER_LINE + (on_line != 0 ? 1 : 0);
    return {lines, on_line == 0 ? 0 : ENTRIES_PER_LINE - on_line, out_cursor_open(ENTRY_MAX)};
}

static int64_t place_entries(const ListingPlace& place)
{
    return place.lines * ENTRIES_PER_LINE - place.line_room;
}

static void place_close(const ListingPlace& place)
{
    out_cursor_commit(place.out);
}

// ", " after the first entry, a line break and three spaces before every
// fifth (the first included), then the label: built straight into the
// output buffer.
static inline void put_entry(ListingPlace* place, const LabelText* label)
{
    if (place->out.at > place->out.limit)
        out_cursor_make_room(&place->out);
    char* p = place->out.at;
    // one test for the common case, an entry inside a line
    if (place->line_room != 0) {
        memcpy(p, SEPARATOR, SEPARATOR_LEN);
        p += SEPARATOR_LEN;
    } else {
        if (place->lines != 0) {
            memcpy(p, SEPARATOR, SEPARATOR_LEN);
            p += SEPARATOR_LEN;
        }
        memcpy(p, LINE_BREAK, LINE_BREAK_LEN);
        p += LINE_BREAK_LEN;
        place->line_room = ENTRIES_PER_LINE;
        place->lines++;
    }
    place->line_room--;
    // most labels fit the first part
    memcpy(p, label->text, LABEL_SHORT_SIZE);
    if (label->len > LABEL_SHORT_SIZE)
        memcpy(p + LABEL_SHORT_SIZE, label->text + LABEL_SHORT_SIZE, LABEL_TEXT_SIZE - LABEL_SHORT_SIZE);
    place->out.at = p + label->len;
}

// The walks keep their pending work on a stack instead of the call stack,
// so any depth is fine, and neither writes to the tree.
//
// A postorder step is a chain of nodes joined through right links: its head
// (reached through a left link, or the root) and the list nodes that follow
// it. Their subtrees are listed first, from the head down; then the chain
// comes out from its end back to its head. The list nodes' labels are all
// alike, so the step keeps only their number: a loop, its body's list and
// the rest of that list share one step.
//
//     head: LOOP ─right→ Stmtlist ─right→ Stmtlist ─right→ 0
//             │left         │left           │left
//             0             A               B
//
//     the step {node: the second Stmtlist, head: LOOP, run: 2}, once A and
//     B are listed, comes out as "Stmtlist, Stmtlist, LOOP-Stmt1"
struct WalkStep {
    NodeIndex node;         // the chain's latest node
    NodeIndex head;         // the chain's first node
    uint32_t run : 31;      // list nodes after the head
    uint32_t on_right : 1;  // the head hangs on the right of the step below
};
static_assert(sizeof(WalkStep) == 12);
constexpr uint32_t MAX_RUN = (uint32_t{1} << 31) - 1;

// The walks' stacks: the postorder walk's steps, and the inorder walk's
// path of nodes whose right subtrees are still to come. They are kept from
// print_reserve to print_release, so that no allocation can fail once the
// report has begun. A walk works on a copy of its stack's record, which the
// compiler can keep in registers while the output buffer is written, and
// puts it back when it is done.
static Stack<WalkStep> steps;
static Stack<NodeIndex> path;

void print_reserve(size_t depth)
{
    // Each open list adds one entry at the most: the postorder walk holds a
    // step for the program's list and one for each loop down to the deepest
    // node (a loop's body shares its loop's step), and the inorder walk the
    // path of list nodes above it (a loop is listed before its body, so it
    // is never on the path). A run never outgrows MAX_RUN: a list of 2^31
    // nodes and their statements would need more indices than there are.
    stack_reserve(&steps, depth);
    stack_reserve(&path, depth);
}

void print_release()
{
    stack_free(&steps);
    stack_free(&path);
}

// The walks read the nodes through a local copy of the pool's start: the
// output buffer's bytes may alias anything, and a global would be loaded
// again after every entry.
static inline const StmtNode* node_at(const StmtNode* nodes, NodeIndex index)
{
    return nodes + index;
}

static bool is_leaf(const StmtNode* node)
{
    return node->left == NO_NODE && node->right == NO_NODE;
}

// A step for each node down the left links from the one at index, whose
// parent's step is on top. A leaf at the bottom is listed at once instead:
// nothing of its own comes before it.
static inline void descend_left(const StmtNode* nodes, Stack<WalkStep>* pending, ListingPlace* place,
                                NodeIndex index)
{
    while (index != NO_NODE) {
        const StmtNode* node = node_at(nodes, index);
        if (is_leaf(node)) {
            put_entry(place, label_of(node));
            return;
        }
        stack_push(pending, WalkStep{index, index, 0, false});
        index = node->left;
    }
}

// The step's chain, from its end back to its head.
static void put_chain(const StmtNode* nodes, ListingPlace* place, const WalkStep& step)
{
    for (uint32_t i = 0; i < step.run; i++)
        put_entry(place, &NODE_LABELS[STMTLIST].label);
    put_entry(place, label_of(node_at(nodes, step.head)));
}

// left subtree, right subtree, node
void walk_postorder(NodeIndex root, int64_t* counter)
{
    ListingPlace place = place_at(*counter);
    const StmtNode* nodes = stmt_node(0);
    Stack<WalkStep> pending = steps;
    pending.len = 0;
    stack_push(&pending, WalkStep{root, root, 0, false});
    descend_left(nodes, &pending, &place, node_at(nodes, root)->left);
    while (pending.len > 0) {
        WalkStep* step = stack_top(&pending);
        NodeIndex right = node_at(nodes, step->node)->right;
        if (right != NO_NODE) {
            // the left subtree is listed: on to the right one, in the same
            // chain when it is a list node
            const StmtNode* next = node_at(nodes, right);
            if (next->kind == STMTLIST && step->run < MAX_RUN) {
                step->node = right;
                step->run++;
            } else {
                stack_push(&pending, WalkStep{right, right, 0, true});
            }
            descend_left(nodes, &pending, &place, next->left);
            continue;
        }
        // everything below the chain is listed, and so is the right subtree
        // of each step that it ends
        WalkStep done;
        do {
            done = stack_pop(&pending);
            put_chain(nodes, &place, done);
        } while (done.on_right);
    }
    steps = pending;
    place_close(place);
    *counter = place_entries(place);
}

// left subtree, node, right subtree
void walk_inorder(NodeIndex index, int64_t* counter)
{
    ListingPlace place = place_at(*counter);
    const StmtNode* nodes = stmt_node(0);
    Stack<NodeIndex> above = path;
    above.len = 0;
    for (;;) {
        // down the left links; a node without a left subtree is listed at
        // once
        while (index != NO_NODE) {
            const StmtNode* node = node_at(nodes, index);
            if (node->left == NO_NODE) {
                put_entry(&place, label_of(node));
                index = node->right;
                continue;
            }
            stack_push(&above, index);
            index = node->left;
        }
        if (above.len == 0)
            break;
        const StmtNode* node = node_at(nodes, stack_pop(&above));
        put_entry(&place, label_of(node));
        index = node->right;
    }
    path = above;
    place_close(place);
    *counter = place_entries(place);
}

void print_listings(NodeIndex root)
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
