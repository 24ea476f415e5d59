// Statement nodes. They come from a pool of blocks, so that a tree of
// millions of nodes costs one small record each and no per-node heap call.
// Blocks start small and double up to one huge page. The root owns the
// pool: releasing the tree gives every block back at once, without a walk.
#pragma once

#include <cstddef>

#include "common/types.h"

constexpr size_t FIRST_NODE_BLOCK_BYTES = 64 << 10;
constexpr size_t NODE_BLOCK_BYTES = 2 << 20;

// A new node of that kind with both links empty and value 0.
StmtNode* stmt_node_new(int kind);
// Releases the tree whose root this is, and with it the pool: every node
// made since the pool was last released.
void stmt_tree_free(StmtNode* root);
// Nodes made since the pool was last released.
size_t stmt_nodes_live();
// Gives every block back at once (after a run that ended early, too).
void stmt_pool_release();

// Turns a chain of right links around in place: visit sees each node in the
// chain's order, before its link turns. Returns the new head, the chain's
// old last node.
template <typename Visit>
StmtNode* stmt_chain_reverse(StmtNode* head, Visit visit)
{
    StmtNode* reversed = nullptr;
    while (head != nullptr) {
        visit(static_cast<const StmtNode*>(head));
        StmtNode* next = head->right;
        head->right = reversed;
        reversed = head;
        head = next;
    }
    return reversed;
}
