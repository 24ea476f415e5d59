// Statement nodes. They live in one pool and link to each other by index,
// so that a node is 16 bytes and a tree of millions of nodes costs no
// per-node heap call. Index 0 is no node.
//
// The pool is one array that doubles as it fills (moving its pages, not
// copying them, where the system can), so that a run takes the address
// space it uses and no more. A node's address is the pool's start plus its
// index; a pointer to a node stays good only until the next node is made.
//
// The pool is the tree's one allocation: releasing the tree gives the pool
// back at once, without a walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/inline.h"
#include "common/types.h"
#include "memory/memory.h"

// Room for every index, or for as many nodes as the address space can
// name where that is fewer (32-bit systems): computed in 64 bits, so that
// nothing wraps.
constexpr uint64_t INDEX_COUNT = uint64_t{std::numeric_limits<NodeIndex>::max()} + 1;
constexpr uint64_t MAX_POOL_BYTES_WIDE = INDEX_COUNT * sizeof(StmtNode);
constexpr size_t MAX_POOL_BYTES = MAX_POOL_BYTES_WIDE < SIZE_MAX
                                      ? static_cast<size_t>(MAX_POOL_BYTES_WIDE)
                                      : SIZE_MAX / sizeof(StmtNode) * sizeof(StmtNode);
// The pool's first size, 4,096 nodes, enough for any program typed by
// hand; each growth doubles it.
constexpr size_t FIRST_POOL_BYTES = size_t{4096} * sizeof(StmtNode);

// The pool, for the inline functions below; nothing else touches it.
struct NodePool {
    StmtNode* nodes;
    size_t used;      // indices handed out, the empty index 0 counted
    size_t capacity;  // indices that the pool holds
};
extern NodePool stmt_pool;

HOT_INLINE StmtNode* stmt_node(NodeIndex index)
{
    return stmt_pool.nodes + index;
}

// Makes room for more nodes.
void stmt_pool_grow();

// A new node with its four fields, written once. A tree that would need
// more nodes than an index can name runs out of memory.
HOT_INLINE NodeIndex stmt_node_make(int kind, float value, NodeIndex left, NodeIndex right)
{
    if (stmt_pool.used == stmt_pool.capacity)
        stmt_pool_grow();
    NodeIndex index = static_cast<NodeIndex>(stmt_pool.used++);
    stmt_pool.nodes[index] = StmtNode{kind, value, left, right};
    return index;
}

// A new node of that kind with both links empty and value 0.
HOT_INLINE NodeIndex stmt_node_new(int kind)
{
    return stmt_node_make(kind, 0.0f, NO_NODE, NO_NODE);
}
// The pool's cursor in a local of the one loop that makes most nodes (the
// parser's), so that the compiler can keep it in registers: the pool's own
// count of nodes made is behind until stmt_maker_close, and nothing else
// may make nodes in between. Its nodes are those of the pool, moved along
// when it grows.
struct NodeMaker {
    StmtNode* nodes;
    size_t used;
    size_t capacity;
};

HOT_INLINE NodeMaker stmt_maker_open()
{
    return {stmt_pool.nodes, stmt_pool.used, stmt_pool.capacity};
}

HOT_INLINE void stmt_maker_close(const NodeMaker& maker)
{
    stmt_pool.used = maker.used;
}

// The pool grown, and the maker with it.
COLD void stmt_maker_grow(NodeMaker* maker);

// stmt_node_make through the maker.
HOT_INLINE NodeIndex stmt_maker_make(NodeMaker* maker, int kind, float value, NodeIndex left, NodeIndex right)
{
    if (maker->used == maker->capacity)
        stmt_maker_grow(maker);
    NodeIndex index = static_cast<NodeIndex>(maker->used++);
    maker->nodes[index] = StmtNode{kind, value, left, right};
    return index;
}

HOT_INLINE StmtNode* stmt_maker_node(const NodeMaker* maker, NodeIndex index)
{
    return maker->nodes + index;
}

// Releases the tree, the whole pool at once: every node made since it was
// last released (after a run that ended early, too).
void stmt_tree_free();
// Tests only: nodes made since the pool was last released.
size_t stmt_nodes_live();

// Turns a chain of right links around in place, onto the chain that starts
// at `onto` (NO_NODE for none): visit sees each node's index in the chain's
// order, before its link turns. Returns the new head, the chain's old last
// node.
template <typename Visit>
NodeIndex stmt_chain_reverse(NodeIndex head, NodeIndex onto, Visit visit)
{
    NodeIndex reversed = onto;
    while (head != NO_NODE) {
        visit(head);
        StmtNode* node = stmt_node(head);
        NodeIndex next = node->right;
        node->right = reversed;
        reversed = head;
        head = next;
    }
    return reversed;
}
