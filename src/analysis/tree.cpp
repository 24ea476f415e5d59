#include "analysis/tree.h"

#include "common/memory.h"

StmtNode* stmt_blocks[MAX_NODE_BLOCKS];
static size_t block_count;
static size_t pool_used;      // indices handed out, the empty index 0 counted
static size_t pool_capacity;  // indices that the blocks hold

// Index 0 stays unused, so that it can mean no node.
constexpr size_t FIRST_INDEX = NO_NODE + 1;

// Doubles the first block until it is whole, then adds whole blocks, each
// one huge page where the system offers them: one fault per block instead
// of one per 4 KiB.
static void pool_grow()
{
    if (block_count == 1 && pool_capacity < NODE_BLOCK_NODES) {
        pool_capacity *= 2;
        stmt_blocks[0] = static_cast<StmtNode*>(mem_resize(stmt_blocks[0], pool_capacity * sizeof(StmtNode)));
        return;
    }
    if (block_count == MAX_NODE_BLOCKS)
        mem_out_of_memory();  // no index is left
    if (block_count == 0) {
        stmt_blocks[0] = static_cast<StmtNode*>(mem_alloc(FIRST_BLOCK_NODES * sizeof(StmtNode)));
        pool_capacity = FIRST_BLOCK_NODES;
        pool_used = FIRST_INDEX;
    } else {
        stmt_blocks[block_count] = static_cast<StmtNode*>(mem_grow(nullptr, 0, NODE_BLOCK_BYTES));
        pool_capacity += NODE_BLOCK_NODES;
    }
    block_count++;
}

NodeIndex stmt_node_new(int kind)
{
    if (pool_used == pool_capacity)
        pool_grow();
    NodeIndex index = static_cast<NodeIndex>(pool_used++);
    *stmt_node(index) = StmtNode{kind, 0.0f, NO_NODE, NO_NODE};
    return index;
}

void stmt_tree_free(NodeIndex)
{
    stmt_pool_release();
}

size_t stmt_nodes_live()
{
    return pool_used > FIRST_INDEX ? pool_used - FIRST_INDEX : 0;
}

void stmt_pool_release()
{
    for (size_t i = 0; i < block_count; i++) {
        mem_free(stmt_blocks[i]);
        stmt_blocks[i] = nullptr;
    }
    block_count = 0;
    pool_used = 0;
    pool_capacity = 0;
}
