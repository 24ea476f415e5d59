// Statement nodes. They live in a pool and link to each other by index, so
// that a node is 16 bytes and a tree of millions of nodes costs no per-node
// heap call. Index 0 is no node.
//
// The pool is a table of blocks of NODE_BLOCK_NODES nodes, one huge page
// each where the system offers them; the first block starts small and grows
// (and moves) until it is whole, so that small programs stay small. Hold
// indices, and turn one into a pointer with stmt_node only until the next
// stmt_node_new.
//
// The root owns the pool: releasing the tree gives it back at once, without
// a walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/memory.h"
#include "common/types.h"

constexpr int NODE_BLOCK_SHIFT = 17;
constexpr size_t NODE_BLOCK_NODES = size_t{1} << NODE_BLOCK_SHIFT;
constexpr size_t NODE_BLOCK_BYTES = NODE_BLOCK_NODES * sizeof(StmtNode);
static_assert(NODE_BLOCK_BYTES == HUGE_PAGE_BYTES, "a block is one huge page");
constexpr size_t MAX_NODE_BLOCKS = (size_t{UINT32_MAX} + 1) >> NODE_BLOCK_SHIFT;
// The first block's first size.
constexpr size_t FIRST_BLOCK_NODES = 4096;

extern StmtNode* stmt_blocks[MAX_NODE_BLOCKS];

inline StmtNode* stmt_node(NodeIndex index)
{
    return stmt_blocks[index >> NODE_BLOCK_SHIFT] + (index & (NODE_BLOCK_NODES - 1));
}

// Asks for the node's memory ahead of its use; a hint only.
inline void stmt_prefetch(NodeIndex index)
{
#if defined(__GNUC__)
    __builtin_prefetch(stmt_node(index));
#else
    (void)index;
#endif
}

// A new node of that kind with both links empty and value 0. A tree that
// would need more nodes than an index can name runs out of memory.
NodeIndex stmt_node_new(int kind);
// Releases the tree whose root this is, and with it the pool: every node
// made since the pool was last released.
void stmt_tree_free(NodeIndex root);
// Nodes made since the pool was last released.
size_t stmt_nodes_live();
// Gives the pool back (after a run that ended early, too).
void stmt_pool_release();

// Turns a chain of right links around in place: visit sees each node's
// index in the chain's order, before its link turns; it makes no node. Returns the new head, the chain's
// old last node.
template <typename Visit>
NodeIndex stmt_chain_reverse(NodeIndex head, Visit visit)
{
    NodeIndex reversed = NO_NODE;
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
