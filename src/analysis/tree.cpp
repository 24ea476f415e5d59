#include "analysis/tree.h"

StmtNode* stmt_pool;
static Reservation pool;
static size_t pool_used;      // indices handed out, the empty index 0 counted
static size_t pool_capacity;  // indices that the usable part holds

// Index 0 stays unused, so that it can mean no node.
constexpr size_t FIRST_INDEX = NO_NODE + 1;

// Reserves the pool at the first node, then doubles its usable part.
static void pool_grow()
{
    if (stmt_pool == nullptr) {
        if (!mem_reserve(&pool, MAX_POOL_NODES * sizeof(StmtNode)))
            mem_out_of_memory();
        stmt_pool = reinterpret_cast<StmtNode*>(pool.base);
        pool_used = FIRST_INDEX;
    }
    size_t bytes = pool.committed != 0 ? pool.committed * 2 : FIRST_POOL_BYTES;
    if (bytes > pool.reserved)
        bytes = pool.reserved;
    if (bytes == pool.committed)
        mem_out_of_memory();  // the pool is full: every index, or all the address space it got
    mem_commit(&pool, bytes);
    pool_capacity = bytes / sizeof(StmtNode);
}

NodeIndex stmt_node_new(int kind)
{
    if (pool_used == pool_capacity)
        pool_grow();
    NodeIndex index = static_cast<NodeIndex>(pool_used++);
    stmt_pool[index] = StmtNode{kind, 0.0f, NO_NODE, NO_NODE};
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
    mem_unreserve(&pool);
    stmt_pool = nullptr;
    pool_used = 0;
    pool_capacity = 0;
}
