/*
 * Checks the printed complexity line, the postorder and inorder listings of statement trees, and
 * the node pool behind those trees. A listing test builds nodes, reserves the walk's stack for the
 * nodes then live, and captures what a walk prints while a counter numbers the entries. Captures
 * share one temporary file handle, so they cannot be nested. The pool is shared between tests as
 * well, which is why they empty it with stmt_tree_free.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>

#include "analysis/tree.h"
#include "support.h"
#include "report/complexity.h"
#include "report/listing.h"

namespace {

std::string complexity_of(CostPoly p)
{
    start_capture();
    print_complexity(p);
    return stop_capture();
}

struct ComplexityCase {
    CostPoly poly;
    const char* expected;
};

const float INF = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The expected texts leave out the common prefix. A term within 1e-6 of zero is dropped, and a
// coefficient within 1e-6 of 1 loses its factor: 1.000001f is about 0.95e-6 away and prints as
// n^1, while 0.999999f is about 1.01e-6 away and prints as 1.00 * n^1. The newline comes with the
// constant term, so a text that ends in a power has none. A NaN term is dropped beside others but
// printed when it is the only one.
const ComplexityCase COMPLEXITY_CASES[] = {
    {poly_of({5}), "5.00\n"},
    {poly_of({0}), "0.00\n"},
    {poly_of({3, 2}), "2.00 * n^1 + 3.00\n"},
    {poly_of({0, 1}), "n^1"},
    {poly_of({6, 4, 1}), "n^2 + 4.00 * n^1 + 6.00\n"},
    {poly_of({0.5f, 1}), "n^1 + 0.50\n"},
    {poly_of({0, 0}), "0.00\n"},
    {poly_of({1, 0, 3}), "3.00 * n^2 + 1.00\n"},
    {poly_of({0, -1}), "-1.00 * n^1"},
    {poly_of({0, 1.01f}), "1.01 * n^1"},
    {poly_of({5e-7f, 2}), "2.00 * n^1"},
    {poly_of({0, -2, 1}), "n^2 + -2.00 * n^1"},
    {poly_of({0, 0.99999f}), "1.00 * n^1"},
    {poly_of({0, 0.001f}), "0.00 * n^1"},
    {poly_of({0.001f, 2}), "2.00 * n^1 + 0.00\n"},
    {poly_of({-0.0f}), "-0.00\n"},
    {poly_of({0.125f}), "0.13\n"},
    {poly_of({0, 0.999999f}), "1.00 * n^1"},
    {poly_of({0, 1.000001f}), "n^1"},
    // the float nearest 1e-6 lies just inside the zero window, the next one outside
    {poly_of({1e-6f, 1}), "n^1"},
    {poly_of({-1e-6f, 1}), "n^1"},
    {poly_of({1.0000001e-6f, 1}), "n^1 + 0.00\n"},
    {poly_of({-1.0000001e-6f, 0.999999f}), "1.00 * n^1 + -0.00\n"},
    {poly_of({0, 1, 1, 1}), "n^3 + n^2 + n^1"},
    // numbers that are not finite
    {poly_of({2, INF}), "inf * n^1 + 2.00\n"},
    {poly_of({-INF}), "-inf\n"},
    {poly_of({NaN}), "nan\n"},
    {poly_of({NaN, 3}), "3.00 * n^1"},
    {poly_of({1, NaN}), "1.00\n"},
};

TEST(Complexity, PrintsTermsFromTheHighestPower)
{
    for (const ComplexityCase& c : COMPLEXITY_CASES)
        EXPECT_EQ(complexity_of(c.poly), std::string("Time complexity: ") + c.expected);
}

TEST(Complexity, PrintsEveryPowerUpToTheLimit)
{
    CostPoly p;
    p.degree = MAX_COEFS - 1;
    // The value 2 is near neither 0 nor 1, so each power prints in full with its factor.
    for (float& c : p.coef)
        c = 2;
    std::string want = "Time complexity: ";
    for (int i = MAX_COEFS - 1; i >= 1; i--)
        want += "2.00 * n^" + std::to_string(i) + " + ";
    want += "2.00\n";
    EXPECT_EQ(complexity_of(p), want);
}

struct LabelCase {
    int kind;
    float value;
    const char* label;
};

// Operations print two decimals and LOOP_STMT2 a whole number, with halves rounded away from zero:
// 2.5 gives 3, -2.5 gives -3 and 0.125 gives 0.13. A negative value that rounds to zero keeps its
// sign. Large values show 17 significant digits and then zeros, as 1e20f does. The other two kinds
// print no value.
const LabelCase LABEL_CASES[] = {
    {STMTLIST, 0, "Stmtlist"},
    {LOOP_STMT1, 0, "LOOP-Stmt1"},
    {LOOP_STMT2, 3, "LOOP-Stmt2 3"},
    {LOOP_STMT2, 0, "LOOP-Stmt2 0"},
    {LOOP_STMT2, 2.5f, "LOOP-Stmt2 3"},
    {LOOP_STMT2, 0.5f, "LOOP-Stmt2 1"},
    {LOOP_STMT2, -0.4f, "LOOP-Stmt2 -0"},
    {LOOP_STMT2, -2.5f, "LOOP-Stmt2 -3"},
    {LOOP_STMT2, INF, "LOOP-Stmt2 inf"},
    {OP_STMT, 5, "OP-Stmt 5.00"},
    {OP_STMT, 0.125f, "OP-Stmt 0.13"},
    {OP_STMT, -INF, "OP-Stmt -inf"},
    {OP_STMT, 1e20f, "OP-Stmt 100000002004087730000.00"},
    // the longest labels, in entries that take a second copy
    {OP_STMT, -std::numeric_limits<float>::max(), "OP-Stmt -340282346638528860000000000000000000000.00"},
    {LOOP_STMT2, -std::numeric_limits<float>::max(), "LOOP-Stmt2 -340282346638528860000000000000000000000"},
};

NodeIndex make_node(int kind, float value, NodeIndex left, NodeIndex right)
{
    // The node is allocated before its index is turned into a pointer, so nothing here depends on
    // the pool staying in place while it grows.
    NodeIndex index = stmt_node_new(kind);
    *stmt_node(index) = StmtNode{kind, value, left, right};
    return index;
}

// The walks' stacks for any tree of the nodes made so far: a walk pushes
// no node twice.
void reserve_for_tree()
{
    print_reserve(stmt_nodes_live() + 1);
}

// One entry, numbered by the counter: a walk over a leaf of that kind and
// value.
void print_entry(int kind, float value, int64_t* counter)
{
    // A single leaf gives one entry in either order. It stays in the pool after printing, so
    // callers free the tree when they are done.
    NodeIndex leaf = make_node(kind, value, NO_NODE, NO_NODE);
    reserve_for_tree();
    walk_postorder(leaf, counter);
}

TEST(Listing, LabelsCarryTheirValues)
{
    // inside a line, first of all, and first on a later line
    const std::pair<int64_t, std::string> places[] = {{1, ", "}, {0, "\n   "}, {5, ", \n   "}};
    for (const LabelCase& c : LABEL_CASES)
        for (const auto& [at, before] : places) {
            // The walk advances the counter through the pointer, so each case starts from its own
            // copy.
            int64_t counter = at;
            start_capture();
            print_entry(c.kind, c.value, &counter);
            EXPECT_EQ(stop_capture(), before + c.label);
            EXPECT_EQ(counter, at + 1);
        }
    stmt_tree_free();
}

TEST(Listing, BreaksTheLineBeforeEveryFifthEntry)
{
    int64_t counter = 0;
    start_capture();
    // Entries 0, 5 and 10 start a line. The comma goes out before the break, so a full line ends
    // in a comma and a space.
    for (int64_t i = 0; i < 11; i++)
        print_entry(STMTLIST, 0, &counter);
    EXPECT_EQ(stop_capture(),
              "\n   Stmtlist, Stmtlist, Stmtlist, Stmtlist, Stmtlist, "
              "\n   Stmtlist, Stmtlist, Stmtlist, Stmtlist, Stmtlist, "
              "\n   Stmtlist");
    stmt_tree_free();
}

// A tree made by hand in the shape that is no list at all: the walks follow
// left and right whatever the kinds.
TEST(Listing, WalksVisitLeftThenRight)
{
    stmt_tree_free();
    NodeIndex a = make_node(OP_STMT, 1, NO_NODE, NO_NODE);
    NodeIndex b = make_node(OP_STMT, 2, NO_NODE, NO_NODE);
    NodeIndex c = make_node(OP_STMT, 3, NO_NODE, NO_NODE);
    NodeIndex d = make_node(LOOP_STMT2, 4, a, b);
    // The root has d on the left and c on the right, and d has a and b. Postorder is therefore a,
    // b, d, c, root, and inorder is a, d, b, root, c.
    NodeIndex root = make_node(STMTLIST, 0, d, c);
    reserve_for_tree();
    int64_t counter = 0;
    start_capture();
    walk_postorder(root, &counter);
    EXPECT_EQ(stop_capture(), "\n   OP-Stmt 1.00, OP-Stmt 2.00, LOOP-Stmt2 4, OP-Stmt 3.00, Stmtlist");
    EXPECT_EQ(counter, 5);
    // Left at 5, the counter would make the second listing open with a comma before its line
    // break.
    counter = 0;
    start_capture();
    walk_inorder(root, &counter);
    EXPECT_EQ(stop_capture(), "\n   OP-Stmt 1.00, LOOP-Stmt2 4, OP-Stmt 2.00, Stmtlist, OP-Stmt 3.00");
    stmt_tree_free();
}

TEST(Tree, FreeingTheRootReleasesEveryNode)
{
    stmt_tree_free();
    NodeIndex root = stmt_node_new(STMTLIST);
    NodeIndex list = root;
    // Each round hangs a loop and the rest of the list on the current list node, then goes down
    // into the loop's body. The nesting ends up 200,000 links deep, so a release that called
    // itself along the links would need as many nested calls.
    for (int i = 0; i < 100000; i++) {
        NodeIndex loop = stmt_node_new(LOOP_STMT1);
        NodeIndex body = stmt_node_new(STMTLIST);
        NodeIndex rest = stmt_node_new(STMTLIST);
        stmt_node(loop)->right = body;
        stmt_node(list)->left = loop;
        stmt_node(list)->right = rest;
        list = body;
    }
    // One root and three nodes for each of the 100,000 rounds.
    EXPECT_EQ(stmt_nodes_live(), 300001u);
    stmt_tree_free();
    EXPECT_EQ(stmt_nodes_live(), 0u);
}

// Nodes keep their contents and links while the pool grows many times, and
// their indices name them.
TEST(Tree, NodesKeepTheirFieldsAsThePoolGrows)
{
    stmt_tree_free();
    const uint32_t count = 64 * (FIRST_POOL_BYTES / sizeof(StmtNode)) + 5;
    NodeIndex previous = NO_NODE;
    for (uint32_t i = 0; i < count; i++) {
        // Left links back to the node made before. Right holds the number i instead of a link, to
        // be compared with the value later, so this chain must not be given to a walk.
        NodeIndex index = make_node(OP_STMT, static_cast<float>(i), previous, i);
        EXPECT_NE(index, NO_NODE);
        previous = index;
    }
    uint32_t seen = 0;
    for (NodeIndex index = previous; index != NO_NODE; index = stmt_node(index)->left) {
        const StmtNode* node = stmt_node(index);
        ASSERT_EQ(node->value, static_cast<float>(node->right));
        seen++;
    }
    // Reaching the end after exactly count nodes shows that no link was lost or cut short.
    EXPECT_EQ(seen, count);
    stmt_tree_free();
}

// Random trees of any shape (lists, loops and operations anywhere, chains
// of list nodes on either side) list the same as the recursive definitions
// of the two orders say.
NodeIndex random_tree(std::mt19937* random, int depth)
{
    std::uniform_int_distribution<int> pick(0, 9);
    // About half the nodes are lists outright; the others draw again among all the kinds.
    int kind = pick(*random) < 5 ? STMTLIST : pick(*random) % STMT_KIND_COUNT;
    float value = static_cast<float>(pick(*random)) / 2.0f;
    // At depth 0 neither child is drawn, which ends the recursion. Left and right are built in
    // separate statements because the order of evaluation inside a call's arguments is not fixed,
    // and the draws must come in a set order.
    NodeIndex left = depth > 0 && pick(*random) < 6 ? random_tree(random, depth - 1) : NO_NODE;
    NodeIndex right = depth > 0 && pick(*random) < 7 ? random_tree(random, depth - 1) : NO_NODE;
    return make_node(kind, value, left, right);
}

void reference_postorder(NodeIndex index, int64_t* counter)
{
    if (index == NO_NODE)
        return;
    reference_postorder(stmt_node(index)->left, counter);
    reference_postorder(stmt_node(index)->right, counter);
    // Kind and value are read before print_entry adds its leaf to the pool. That leaf is never
    // linked into the tree, so the traversal does not meet it.
    print_entry(stmt_node(index)->kind, stmt_node(index)->value, counter);
}

void reference_inorder(NodeIndex index, int64_t* counter)
{
    if (index == NO_NODE)
        return;
    reference_inorder(stmt_node(index)->left, counter);
    print_entry(stmt_node(index)->kind, stmt_node(index)->value, counter);
    reference_inorder(stmt_node(index)->right, counter);
}

using Walk = void (*)(NodeIndex, int64_t*);

// Takes a real walk or a recursive reference, so both are listed under the same conditions, with
// the counter at 0.
std::string listed(Walk walk, NodeIndex root)
{
    reserve_for_tree();
    int64_t counter = 0;
    start_capture();
    walk(root, &counter);
    return stop_capture();
}

TEST(Listing, WalksAgreeWithTheRecursiveOrdersOnRandomTrees)
{
    // The fixed seed makes a failing tree number repeatable with the same standard library.
    std::mt19937 random(2026);
    for (int i = 0; i < 500; i++) {
        stmt_tree_free();
        // The depth limit runs from 1 to 12 and starts over: tree 11 gets 12 and tree 12 gets 1.
        NodeIndex root = random_tree(&random, 1 + i % 12);
        // Each listing opens and closes its own capture, so it does not matter which argument is
        // evaluated first.
        ASSERT_EQ(listed(walk_postorder, root), listed(reference_postorder, root)) << "tree " << i;
        ASSERT_EQ(listed(walk_inorder, root), listed(reference_inorder, root)) << "tree " << i;
        stmt_tree_free();
    }
}

}  // namespace
