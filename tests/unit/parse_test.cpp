/*
 * Runs whole programs through the token reader and the parser, then compares the tree, flattened
 * to text, and the coefficients of the cost with expected values. Each check goes through parse,
 * which sets the text, primes the reader, parses, copies the results out and frees the nodes, so
 * no run leaves nodes for the next. Expectations come from a table, from sums chosen so that float
 * rounding reveals the order of addition, and from a generator that builds text, tree and cost
 * side by side. Costs are compared exactly, so the generator has to add in the parser's order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/parse.h"
#include "analysis/poly.h"
#include "analysis/tree.h"
#include "support.h"
#include "reader/token.h"

namespace {

// The tree as text: L(first,rest) for a list, N(body) and C<count>(body) for
// loops, and the cost for an operation.
std::string shape(NodeIndex index)
{
    if (index == NO_NODE)
        return "-";
    const StmtNode* node = stmt_node(index);
    char value[32];
    snprintf(value, sizeof value, "%g", node->value);
    switch (node->kind) {
    case STMTLIST:
        return "L(" + shape(node->left) + "," + shape(node->right) + ")";
    case LOOP_STMT1:
        return "N(" + shape(node->left) + "," + shape(node->right) + ")";
    case LOOP_STMT2:
        return "C" + std::string(value) + "(" + shape(node->left) + "," + shape(node->right) + ")";
    default:
        // An operation should have no children; the "?" makes a stray one show up as a mismatch in
        // the tree text.
        return std::string(value) + (node->left != NO_NODE || node->right != NO_NODE ? "?" : "");
    }
}

// Holds copies of its own, so it stays valid after the nodes are freed.
struct Parsed {
    std::string tree;
    std::vector<float> cost;
};

Parsed parse(const std::string& program)
{
    reader_use_text(program);
    token_prime();
    ParseResult parsed = parse_program();
    // shape reads the nodes, so this has to come before stmt_tree_free.
    Parsed result = {shape(parsed.root), coefs(parsed.cost)};
    stmt_tree_free();
    // A count other than zero means that freeing the tree left nodes behind.
    EXPECT_EQ(stmt_nodes_live(), 0u);
    return result;
}

struct ParseCase {
    const char* program;
    const char* tree;
    // Coefficients by rising power of n, the constant first: {6, 4, 1} is 6 + 4n + n^2, from n *
    // (n * 1 + 4) + 3 * 2.
    std::vector<float> cost;
};

// A count of 0 zeroes the coefficients but keeps their number, hence {0, 0} for a loop over n
// inside LOOP 0. A header or cost that is not a number counts as 0, and a keyword in that place is
// used up as the word: in "OP END END" the first END is the cost.
const ParseCase PARSE_CASES[] = {
    {"BEGIN OP 5 END", "L(5,-)", {5}},
    {"BEGIN OP 1 OP 2 OP 3 END", "L(1,L(2,L(3,-)))", {6}},
    {"BEGIN LOOP n OP 2 END OP 3 END", "L(N(-,L(2,-)),L(3,-))", {3, 2}},
    {"BEGIN LOOP n LOOP n OP 1 END OP 4 END LOOP 3 OP 2 END END",
     "L(N(-,L(N(-,L(1,-)),L(4,-))),L(C3(-,L(2,-)),-))", {6, 4, 1}},
    {"BEGIN LOOP 0 LOOP n OP 1 END END END", "L(C0(-,L(N(-,L(1,-)),-)),-)", {0, 0}},
    {"BEGIN LOOP 2.5 OP 2 END END", "L(C2.5(-,L(2,-)),-)", {5}},
    {"BEGIN LOOP n OP 2 END LOOP n OP -2 END END", "L(N(-,L(2,-)),L(N(-,L(-2,-)),-))", {0, 0}},
    {"BEGIN LOOP -1 OP 3 END END", "L(C-1(-,L(3,-)),-)", {-3}},
    // the header is any word: only n loops over n
    {"BEGIN LOOP N OP 3 END END", "L(C0(-,L(3,-)),-)", {0}},
    {"BEGIN LOOP OP OP 3 END END", "L(C0(-,L(3,-)),-)", {0}},
    // the cost is any word
    {"BEGIN OP END END", "L(0,-)", {0}},
    {"BEGIN OP LOOP END", "L(0,-)", {0}},
    {"BEGIN OP 3x END", "L(3,-)", {3}},
    // nothing after the closing END is read
    {"BEGIN OP 1 END END garbage BEGIN", "L(1,-)", {1}},
};

TEST(Parse, BuildsTheTreeAndItsCost)
{
    for (const ParseCase& c : PARSE_CASES) {
        Parsed got = parse(c.program);
        EXPECT_EQ(got.tree, c.tree) << c.program;
        EXPECT_EQ(got.cost, c.cost) << c.program;
    }
}

// From 2^24 upwards floats are 2 apart, so 2^24 + 1 is a tie that goes back to 2^24, while 2^24 +
// 2 is exact. The result therefore tells which end was added first.
TEST(Parse, SumsAListFromItsEnd)
{
    // 1 + 1 first, then 2^24 + 2
    EXPECT_EQ(parse("BEGIN OP 16777216 OP 1 OP 1 END").cost, (std::vector<float>{16777218.0f}));
    // 2^24 + 1 first, which rounds back to 2^24 each time; from the start it would be 2^24 + 2
    EXPECT_EQ(parse("BEGIN OP 1 OP 1 OP 16777216 END").cost, (std::vector<float>{16777216.0f}));
    // The same order holds for each coefficient of a polynomial, here the one of n.
    EXPECT_EQ(parse("BEGIN LOOP n OP 16777216 END LOOP n OP 1 END LOOP n OP 1 END END").cost,
              (std::vector<float>{0, 16777218.0f}));
}

TEST(Parse, NestsNineteenLoopsOverN)
{
    std::string program = "BEGIN ";
    // Each loop over n raises the degree by one, so MAX_COEFS - 1 of them reach the highest power
    // that MAX_COEFS coefficients can hold.
    for (int i = 0; i < MAX_COEFS - 1; i++)
        program += "LOOP n ";
    program += "OP 1 ";
    for (int i = 0; i < MAX_COEFS - 1; i++)
        program += "END ";
    program += "END";
    std::vector<float> want(MAX_COEFS, 0.0f);
    want[MAX_COEFS - 1] = 1.0f;
    EXPECT_EQ(parse(program).cost, want);
}

// Random programs, with their tree and cost built by the recursive rules,
// come out of the parser the same.
struct Generated {
    std::string text;
    std::string tree;
    // Stays a polynomial so that enclosing loops and lists can go on computing with it; coefs
    // turns it into a vector for the comparison.
    CostPoly cost;
};

Generated generate_list(std::mt19937* random, int depth, int n_depth);

Generated generate_statement(std::mt19937* random, int depth, int n_depth)
{
    std::uniform_int_distribution<int> pick(0, 9);
    char word[32];
    // The depth limit ends the recursion: at depth 6 only operations are made.
    if (depth < 6 && pick(*random) < 3) {
        // At most five loops over n enclose one another, which keeps the degree at five or less.
        bool over_n = n_depth < 5 && pick(*random) < 5;
        // Quarters from -0.5 to 1.75 are exact in a float and print in full with %g, so the parser
        // reads back the very count used in poly_scale.
        float count = static_cast<float>(pick(*random)) / 4.0f - 0.5f;
        Generated body = generate_list(random, depth + 1, n_depth + over_n);
        snprintf(word, sizeof word, "%g", count);
        if (over_n)
            return {"LOOP n " + body.text + "END ", "N(-," + body.tree + ")", poly_times_n(body.cost)};
        return {"LOOP " + std::string(word) + " " + body.text + "END ",
                "C" + std::string(word) + "(-," + body.tree + ")", poly_scale(body.cost, count)};
    }
    float cost = static_cast<float>(pick(*random)) * 0.3f - 1.0f;
    snprintf(word, sizeof word, "%.9g", cost);
    // Steps of 0.3 are not exact, so the cost is taken from the printed word, as a reader would
    // get it. The tree text uses %g to match shape, while the program text keeps nine digits,
    // enough to give the same float again.
    float parsed = strtof(word, nullptr);
    snprintf(word, sizeof word, "%g", parsed);
    std::string tree = word;
    snprintf(word, sizeof word, "%.9g", parsed);
    return {"OP " + std::string(word) + " ", tree, poly_of({parsed})};
}

Generated generate_list(std::mt19937* random, int depth, int n_depth)
{
    // Both calls draw from the same generator, so separate statements fix which one draws first
    // and keep the programs repeatable.
    Generated first = generate_statement(random, depth, n_depth);
    if (std::uniform_int_distribution<int>(0, 9)(*random) < 6) {
        Generated rest = generate_list(random, depth, n_depth);
        // The rest is already summed when the first cost is added, so the sum runs from the end of
        // the list, as in the parser. Adding from the front could round differently.
        return {first.text + rest.text, "L(" + first.tree + "," + rest.tree + ")",
                poly_sum(first.cost, rest.cost)};
    }
    // The last statement's cost is taken as it is, with an absent rest shown as "-".
    return {first.text, "L(" + first.tree + ",-)", first.cost};
}

TEST(Parse, AgreesWithTheRecursiveRulesOnRandomPrograms)
{
    std::mt19937 random(12345);
    for (int i = 0; i < 300; i++) {
        Generated program = generate_list(&random, 0, 0);
        Parsed got = parse("BEGIN " + program.text + "END");
        ASSERT_EQ(got.tree, program.tree) << program.text;
        ASSERT_EQ(got.cost, coefs(program.cost)) << program.text;
    }
}

}  // namespace
