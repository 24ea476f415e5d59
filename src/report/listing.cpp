#include "report/listing.h"

#include <cstddef>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/tree.h"
#include "common/bits.h"
#include "common/bound.h"
#include "common/inline.h"
#include "output/exit.h"
#include "output/output.h"
#include "memory/stack.h"
#include "report/format.h"

constexpr int ENTRIES_PER_LINE = 5;

constexpr char SEPARATOR[] = ", ";
constexpr char LINE_BREAK[] = "\n   ";  // and the three spaces of the indent
constexpr size_t SEPARATOR_LEN = sizeof SEPARATOR - 1;
constexpr size_t LINE_BREAK_LEN = sizeof LINE_BREAK - 1;

// An entry as it follows the one before it on its line: ", " and the
// label, value included, made once for each label a listing meets. Entries
// are copied as one fixed-size part, padding and all, and then the length
// is kept; an entry longer than that part (a value of many digits) takes a
// second copy of the rest.
//
//     text: , OP-Stmt 2.50··   (· padding)
//           ├──── len ───┤
//           ├ ENTRY_SHORT_SIZE ┤   most entries fit
//
// An entry that starts a line leaves the separator out: its copies start
// SEPARATOR_LEN bytes in, and the parts are sized so that they stay inside
// the text.
//
// An entry takes 64 bytes, a power of two, so that finding one in a table
// is a shift: its text is what its two lengths leave of them.
constexpr size_t ENTRY_SIZE = 64;
constexpr size_t ENTRY_TEXT_SIZE = ENTRY_SIZE - 2 * sizeof(uint32_t);
// the short part is one 16-byte copy: an operation that costs less than
// 1000 fits, separator included
constexpr size_t ENTRY_SHORT_SIZE = sizeof ", OP-Stmt 999.99" - 1;
static_assert(ENTRY_SHORT_SIZE == 16);
constexpr size_t ENTRY_REST_SIZE = ENTRY_TEXT_SIZE - SEPARATOR_LEN - ENTRY_SHORT_SIZE;

// Inorder lists an operation and then the list node that holds it, so an
// entry's text goes on with that node's entry, ", Stmtlist": both are one
// copy of PAIR_COPY_SIZE bytes where they fit in it, and the entry's
// with_list_len says how long they are together (NO_PAIR where they do
// not fit).
//
//     text: , OP-Stmt 2.50, Stmtlist··
//           ├──── len ───┤
//           ├──── with_list_len ────┤
constexpr size_t PAIR_COPY_SIZE = 2 * ENTRY_SHORT_SIZE;
constexpr uint32_t NO_PAIR = UINT32_MAX;
// the copy stays inside the text, from the separator's end too
static_assert(SEPARATOR_LEN + PAIR_COPY_SIZE <= ENTRY_SIZE - 2 * sizeof(uint32_t));

struct EntryText {
    char text[ENTRY_TEXT_SIZE];
    uint32_t len;
    uint32_t with_list_len;
};
static_assert(sizeof(EntryText) == ENTRY_SIZE);

// Each kind's label before its value, and how the value follows it.
struct KindLabel {
    const char* text;
    int decimals;  // -1 for no value at all
};
static constexpr KindLabel KIND_LABELS[] = {
    {"Stmtlist", -1},    // STMTLIST
    {"LOOP-Stmt1", -1},  // LOOP_STMT1
    {"LOOP-Stmt2 ", 0},  // LOOP_STMT2
    {"OP-Stmt ", 2},     // OP_STMT
};
static_assert(sizeof KIND_LABELS / sizeof KIND_LABELS[0] == STMT_KIND_COUNT);

// The longest entry: the separator, a kind's label, a sign, a float's
// integer digits, and the point and the decimals where it has them.
constexpr size_t FLOAT_INTEGER_DIGITS = std::numeric_limits<float>::max_exponent10 + 1;  // 39
constexpr size_t longest_entry()
{
    size_t longest = 0;
    for (const KindLabel& label : KIND_LABELS) {
        size_t len = SEPARATOR_LEN + std::char_traits<char>::length(label.text);
        if (label.decimals >= 0)
            len += 1 + FLOAT_INTEGER_DIGITS + (label.decimals > 0 ? 1 + static_cast<size_t>(label.decimals) : 0);
        if (len > longest)
            longest = len;
    }
    return longest;
}
// every entry fits its text, and the two copies from the separator's end
// stay inside it
static_assert(longest_entry() <= ENTRY_SHORT_SIZE + ENTRY_REST_SIZE);
static_assert(STMTLIST == 0 && LOOP_STMT1 == 1 && LOOP_STMT2 == 2 && OP_STMT == 3);

// Finished entries by a node's head, its kind and value's bits together as
// the first 8 bytes of the node: a program's costs and counts repeat, and
// formatting each one afresh would be most of the listing's work. A small
// table is enough; one lookup serves every kind.
struct NodeHead {
    int32_t kind;
    float value;
};
static_assert(offsetof(StmtNode, kind) == 0 && offsetof(StmtNode, value) == sizeof(int32_t) &&
              sizeof(NodeHead) == sizeof(uint64_t));

HOT_INLINE static uint64_t head_of(const StmtNode* node)
{
    uint64_t head;
    memcpy(&head, node, sizeof head);
    return head;
}

// The distinct costs and counts that a listing meets in a row are few:
// 128 entries hold a program's usual ones. A slot holds an entry and the
// head it was made for, so that one offset finds both; it takes 128
// bytes, a power of two, so that the offset comes straight from the hash.
constexpr int ENTRY_CACHE_BITS = 7;
constexpr size_t ENTRY_CACHE_SIZE = size_t{1} << ENTRY_CACHE_BITS;
constexpr size_t ENTRY_SLOT_SIZE = 2 * ENTRY_SIZE;
struct EntrySlot {
    EntryText entry;
    uint64_t head;  // an empty slot's: a kind that no node has
    char padding[ENTRY_SLOT_SIZE - ENTRY_SIZE - sizeof(uint64_t)];
};
static_assert(sizeof(EntrySlot) == ENTRY_SLOT_SIZE);
struct EntryCache {
    EntrySlot slots[ENTRY_CACHE_SIZE];
};

constexpr EntryCache make_empty_cache()
{
    EntryCache cache = {};
    for (EntrySlot& slot : cache.slots)
        slot.head = std::bit_cast<uint64_t>(NodeHead{-1, 0.0f});
    return cache;
}
static EntryCache entry_cache = make_empty_cache();

// An entry up to its value: the separator and the kind's label (the whole
// entry of a kind without a value, which the compiler makes).
constexpr EntryText entry_of_label(int32_t kind)
{
    EntryText entry = {};
    for (const char* c = SEPARATOR; *c != '\0'; c++)
        entry.text[entry.len++] = *c;
    for (const char* c = KIND_LABELS[kind].text; *c != '\0'; c++)
        entry.text[entry.len++] = *c;
    return entry;
}

// The list node's entry after the entry's own, where both fit in one copy.
constexpr void add_list_after(EntryText* entry)
{
    const char* label = KIND_LABELS[STMTLIST].text;
    size_t with_list = entry->len + SEPARATOR_LEN + std::char_traits<char>::length(label);
    entry->with_list_len = NO_PAIR;
    if (with_list > PAIR_COPY_SIZE)
        return;
    uint32_t len = entry->len;
    for (const char* c = SEPARATOR; *c != '\0'; c++)
        entry->text[len++] = *c;
    for (const char* c = label; *c != '\0'; c++)
        entry->text[len++] = *c;
    entry->with_list_len = len;
}

// The whole entry of a kind without a value, which the compiler makes.
constexpr EntryText valueless_entry(int32_t kind)
{
    EntryText entry = entry_of_label(kind);
    add_list_after(&entry);
    return entry;
}

// The entry's text for a node of that kind and value.
static void make_entry(EntryText* entry, int32_t kind, float value)
{
    *entry = entry_of_label(kind);
    int decimals = KIND_LABELS[kind].decimals;
    if (decimals >= 0)
        entry->len += static_cast<uint32_t>(format_fixed(entry->text + entry->len, value, decimals));
    add_list_after(entry);
}

// A head not in its set: the older entry goes, the new one comes first.
static const EntryText* entry_made(EntrySlot* set, uint64_t head, const StmtNode* node)
{
    set[1] = set[0];
    set[0].head = head;
    make_entry(&set[0].entry, node->kind, node->value);
    return &set[0].entry;
}

HOT_INLINE static const EntryText* entry_looked_up(const StmtNode* node)
{
    uint64_t head = head_of(node);
    // a two-way set, found by its heads
    EntrySlot* set = two_way_set<ENTRY_CACHE_BITS>(entry_cache.slots, head);
    if (set[0].head == head)
        return &set[0].entry;
    if (set[1].head == head)
        return &set[1].entry;
    return entry_made(set, head, node);
}

// The kinds without a value come first; their entries need no lookup.
static constexpr EntryText VALUELESS_ENTRIES[] = {valueless_entry(STMTLIST), valueless_entry(LOOP_STMT1)};
static_assert(KIND_LABELS[STMTLIST].decimals < 0 && KIND_LABELS[LOOP_STMT1].decimals < 0 &&
              KIND_LABELS[LOOP_STMT2].decimals >= 0 && KIND_LABELS[OP_STMT].decimals >= 0);
static constexpr const EntryText& LIST_ENTRY = VALUELESS_ENTRIES[STMTLIST];

HOT_INLINE static const EntryText* entry_of(const StmtNode* node)
{
    if (node->kind <= LOOP_STMT1)
        return &VALUELESS_ENTRIES[node->kind];
    return entry_looked_up(node);
}

// the most that one line writes: separator, line break and five texts
// (each entry's copies reach at most ENTRY_TEXT_SIZE bytes past its start);
// the room for it is made when a line starts
constexpr size_t LINE_MAX = SEPARATOR_LEN + LINE_BREAK_LEN + ENTRIES_PER_LINE * ENTRY_TEXT_SIZE;

// Where a listing stands: the lines begun, how many more entries fit on the
// current line before the next line break (so that the entries printed are
// lines * 5 - line_room), and where the next entry goes in the output's
// buffer, the place of a cursor whose pieces are lines (the cursor's limit
// is the same for every walk, out_cursor_limit). A walk keeps it in a
// local, which its helpers take by pointer and which, once they are
// inlined, the compiler can hold in registers; it commits the cursor when
// it is done (place_close).
struct ListingPlace {
    int64_t lines;
    int line_room;
    char* at;
};

static OutCursor place_cursor(const ListingPlace& place)
{
    return {place.at, out_cursor_limit(LINE_MAX)};
}

static ListingPlace place_at(int64_t index)
{
    int on_line = static_cast<int>(index % ENTRIES_PER_LINE);
    int64_t lines = index / ENTRIES_PER_LINE + (on_line != 0 ? 1 : 0);
    return {lines, on_line == 0 ? 0 : ENTRIES_PER_LINE - on_line, out_cursor_open(LINE_MAX).at};
}

static int64_t place_entries(const ListingPlace& place)
{
    return place.lines * ENTRIES_PER_LINE - place.line_room;
}

static void place_close(const ListingPlace& place)
{
    out_cursor_commit(place_cursor(place));
}

// The buffer written out, for the lines to come: where the cursor stands
// now (its limit stays). A report that can no longer be written (a closed
// pipe, a full disk) ends here, with status 1, instead of walking on for
// nothing. Out of line, so that the walks keep their registers.
COLD static char* make_room(OutCursor cursor)
{
    cursor = out_cursor_make_room(cursor);
    if (out_failed())
        loopcost_exit(1);
    return cursor.at;
}

// Starts a line: room for all of it, ", " unless it is the first, the line
// break and the indent. Returns where the entry goes.
HOT_INLINE static char* start_line(ListingPlace* place)
{
    // the cursor goes by value and only its place comes back, so that the
    // place's address stays in the walk
    if (place->at > out_cursor_limit(LINE_MAX))
        place->at = make_room(place_cursor(*place));
    char* p = place->at;
    if (place->lines != 0) {
        memcpy(p, SEPARATOR, SEPARATOR_LEN);
        p += SEPARATOR_LEN;
    }
    memcpy(p, LINE_BREAK, LINE_BREAK_LEN);
    place->line_room = ENTRIES_PER_LINE;
    place->lines++;
    return p + LINE_BREAK_LEN;
}

// The entry, built straight into the output buffer: inside a line one
// fixed-size copy of its text; before every fifth (the first included) a
// line break, and the text without its separator.
HOT_INLINE static void put_entry(ListingPlace* place, const EntryText* entry)
{
    char* p = place->at;
    const char* text = entry->text;
    size_t len = entry->len;
    if (place->line_room == 0) {
        p = start_line(place);
        text += SEPARATOR_LEN;
        len -= SEPARATOR_LEN;
    }
    place->line_room--;
    memcpy(p, text, ENTRY_SHORT_SIZE);
    if (len > ENTRY_SHORT_SIZE)
        memcpy(p + ENTRY_SHORT_SIZE, text + ENTRY_SHORT_SIZE, ENTRY_REST_SIZE);
    place->at = p + len;
}

// An entry and then a list node's: one copy where both fit on the line
// and in the copy, else one entry after the other.
HOT_INLINE static void put_with_list(ListingPlace* place, const EntryText* entry)
{
    static_assert(ENTRIES_PER_LINE >= 2);
    const char* text = entry->text;
    size_t len = entry->with_list_len;
    if (len > PAIR_COPY_SIZE || place->line_room == 1) {
        put_entry(place, entry);
        put_entry(place, &LIST_ENTRY);
        return;
    }
    char* p = place->at;
    if (place->line_room == 0) {
        p = start_line(place);
        text += SEPARATOR_LEN;
        len -= SEPARATOR_LEN;
    }
    place->line_room -= 2;
    memcpy(p, text, PAIR_COPY_SIZE);
    place->at = p + len;
}

// A leaf's entry and then its parent's, as inorder lists them: as one
// where the parent is a list node (an operation in its list, most often).
HOT_INLINE static void put_leaf_and_node(ListingPlace* place, const EntryText* leaf, const StmtNode* node)
{
    if (node->kind != STMTLIST) {
        put_entry(place, leaf);
        put_entry(place, entry_of(node));
        return;
    }
    put_with_list(place, leaf);
}

// The walks keep their pending work on a stack instead of the call stack,
// so any depth is fine, and neither writes to the tree. Each keeps its
// place in the output and the node that it stands on in locals, which only
// its always-inlined helpers take by address, so that once they are
// inlined no address escapes: the output buffer's bytes may alias
// anything, and what lives in memory would be loaded again after every
// entry.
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
//
// A deep nest holds a step for each loop, so a step is kept to 12 bytes:
// the run and the side share one field, in which one add still counts a
// node (a flag of its own would make a step 16 bytes; a bit field would
// mask on every count).
struct WalkStep {
    NodeIndex node;  // the chain's latest node
    NodeIndex head;  // the chain's first node
    // the run of list nodes after the head, times 2, plus ON_RIGHT when the
    // head hangs on the right of the step below: one add counts a node
    uint32_t run_side;
};
static_assert(sizeof(WalkStep) == 12);
constexpr uint32_t ON_RIGHT = 1;
constexpr uint32_t RUN_ONE = 2;
// A run never outgrows its field, so the walk does not test it: every list
// node holds a statement, so a tree has at most half as many list nodes as
// there are indices, index 0 left out.
static_assert((INDEX_COUNT - 1) / 2 * RUN_ONE + ON_RIGHT <= UINT32_MAX);

// The walks' stacks: the postorder walk's steps below its top one, and the
// inorder walk's path of nodes whose right subtrees are still to come. They
// are kept from print_reserve to print_release, so that no allocation can
// fail once the report has begun; the walks push onto the room reserved
// without a test (BOUND_CHECK in builds with tests), walk_room entries.
static Stack<WalkStep> steps;
static Stack<NodeIndex> path;
static size_t walk_room;

void print_reserve(size_t depth)
{
    // The bound is the parser's: `depth` is its count of the most lists
    // open at once (ParseResult.depth). Each open list adds one entry at
    // the most: the postorder walk holds a step for the program's list and
    // one for each loop down to the deepest node (a loop's body shares its
    // loop's step), and the inorder walk the path of list nodes above it (a
    // loop is listed before its body, so it is never on the path).
    stack_reserve(&steps, depth);
    stack_reserve(&path, depth);
    walk_room = depth;
}

void print_release()
{
    stack_free(&steps);
    stack_free(&path);
    walk_room = 0;
}

HOT_INLINE static const StmtNode* node_at(const StmtNode* nodes, NodeIndex index)
{
    return nodes + index;
}

// Both links in one load: they lie side by side, and no node is 0.
HOT_INLINE static bool is_leaf(const StmtNode* node)
{
    static_assert(offsetof(StmtNode, right) == offsetof(StmtNode, left) + sizeof(NodeIndex) && NO_NODE == 0);
    uint64_t links;
    memcpy(&links, &node->left, sizeof links);
    return links == 0;
}

// A whole line of list entries after its line break, "Stmtlist, Stmtlist,
// Stmtlist, Stmtlist, Stmtlist", made by the compiler: a long list's nodes
// come out in one run at the end of its postorder listing, a line a copy.
constexpr EntryText make_list_line()
{
    EntryText line = {};
    for (int i = 0; i < ENTRIES_PER_LINE; i++)
        for (size_t k = i == 0 ? SEPARATOR_LEN : 0; k < LIST_ENTRY.len; k++)
            line.text[line.len++] = LIST_ENTRY.text[k];
    return line;
}
static constexpr EntryText LIST_LINE = make_list_line();

// `count` list entries: to the end of the current line, then whole lines,
// then the rest.
static void put_list_run(ListingPlace* place, uint32_t count)
{
    // two at a time: the pairs reach the end of a line within two lines,
    // unless fewer than two are left, which the rest takes
    for (; count >= 2 && place->line_room != 0; count -= 2)
        put_with_list(place, &LIST_ENTRY);
    for (; count >= ENTRIES_PER_LINE; count -= ENTRIES_PER_LINE) {
        BOUND_CHECK(place->line_room == 0);
        char* p = start_line(place);
        memcpy(p, LIST_LINE.text, sizeof LIST_LINE.text);
        place->at = p + LIST_LINE.len;
        place->line_room = 0;
    }
    for (; count >= 2; count -= 2)
        put_with_list(place, &LIST_ENTRY);
    if (count == 1)
        put_entry(place, &LIST_ENTRY);
}

// Where the postorder walk stands: its top step, and the latest node of
// the top step's chain, which every move reads (written into the step when
// a step goes on top of it).
struct PostorderWalk {
    WalkStep* top;
    NodeIndex latest;
};

// A step for the chain that starts at `head` on top of the others, the top
// one told its latest node first; its head is the latest node now.
HOT_INLINE static void push_step(PostorderWalk* walk, NodeIndex head, bool on_right)
{
    walk->top->node = walk->latest;
    BOUND_CHECK(static_cast<size_t>(walk->top + 1 - steps.items) < walk_room);
    WalkStep* step = ++walk->top;
    // its latest node is the walk's until a step goes on top of it
    step->head = head;
    step->run_side = on_right ? ON_RIGHT : 0;
    walk->latest = head;
}

// A step for each node down the left links from `index`, each on top of
// the last. A leaf at the bottom is listed at once instead: nothing of its
// own comes before it.
HOT_INLINE static void descend_left(const StmtNode* nodes, PostorderWalk* walk, ListingPlace* place, NodeIndex index)
{
    while (index != NO_NODE) {
        const StmtNode* node = node_at(nodes, index);
        if (is_leaf(node)) {
            put_entry(place, entry_of(node));
            return;
        }
        push_step(walk, index, false);
        index = node->left;
    }
}

// left subtree, right subtree, node
//
// The top step stays in the stack, where one add counts a list node; only
// its chain's latest node is kept in the walk's record.
PHASE void walk_postorder(NodeIndex root, int64_t* counter)
{
    ListingPlace place = place_at(*counter);
    const StmtNode* nodes = stmt_node(0);
    WalkStep* const base = steps.items;
    PostorderWalk walk = {base, root};
    *walk.top = WalkStep{root, root, 0};
    descend_left(nodes, &walk, &place, node_at(nodes, root)->left);
    for (;;) {
        NodeIndex right = node_at(nodes, walk.latest)->right;
        if (right != NO_NODE) {
            // the left subtree is listed: on to the right one, in the same
            // chain when it is a list node
            const StmtNode* next = node_at(nodes, right);
            if (next->kind == STMTLIST) {
                walk.top->run_side += RUN_ONE;
                walk.latest = right;
            } else {
                push_step(&walk, right, true);
            }
            descend_left(nodes, &walk, &place, next->left);
            continue;
        }
        // everything below the chain is listed: out it comes, and so does
        // the chain of each step whose right subtree it ends
        WalkStep done;
        do {
            done = *walk.top;
            put_list_run(&place, done.run_side / RUN_ONE);
            put_entry(&place, entry_of(node_at(nodes, done.head)));
            if (walk.top == base) {
                place_close(place);
                *counter = place_entries(place);
                return;
            }
            walk.latest = (--walk.top)->node;
        } while ((done.run_side & ON_RIGHT) != 0);
    }
}

// left subtree, node, right subtree
PHASE void walk_inorder(NodeIndex index, int64_t* counter)
{
    ListingPlace place = place_at(*counter);
    const StmtNode* nodes = stmt_node(0);
    // the path, from `base` up to `above`
    NodeIndex* base = path.items;
    NodeIndex* above = base;
    for (;;) {
        // down the left links; a node without a left subtree is listed at
        // once, and so is one whose left subtree is a single leaf, with
        // that leaf first: neither is come back to
        while (index != NO_NODE) {
            const StmtNode* node = node_at(nodes, index);
            if (node->left != NO_NODE) {
                const StmtNode* left = node_at(nodes, node->left);
                if (!is_leaf(left)) {
                    BOUND_CHECK(static_cast<size_t>(above - base) < walk_room);
                    *above++ = index;
                    index = node->left;
                    continue;
                }
                put_leaf_and_node(&place, entry_of(left), node);
            } else {
                put_entry(&place, entry_of(node));
            }
            index = node->right;
        }
        if (above == base)
            break;
        const StmtNode* node = node_at(nodes, *--above);
        put_entry(&place, entry_of(node));
        index = node->right;
    }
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
