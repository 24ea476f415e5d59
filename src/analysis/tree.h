// Statement nodes. They come from a pool of blocks, so that a tree of
// millions of nodes costs one small record each and no per-node heap call.
// Blocks start small and double up to one huge page.
#pragma once

#include <cstddef>

#include "common/types.h"

constexpr size_t FIRST_NODE_BLOCK_BYTES = 64 << 10;
constexpr size_t NODE_BLOCK_BYTES = 2 << 20;

// A new node of that kind with both links empty and value 0.
StmtNode* stmt_node_new(int kind);
// Releases the node and everything below it. The pool gives its blocks back
// once no node is left.
void stmt_tree_free(StmtNode* node);
// Nodes made and not yet released.
size_t stmt_nodes_live();
// Gives every block back at once, live nodes included.
void stmt_pool_release();
