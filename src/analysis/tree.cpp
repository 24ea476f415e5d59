#include "analysis/tree.h"

NodePool stmt_pool;
static Reservation pool_space;

// Index 0 stays unused, so that it can mean no node.
constexpr size_t FIRST_INDEX = NO_NODE + 1;

// Reserves the pool at the first node, then doubles its usable part.
void stmt_pool_grow()
{
    if (stmt_pool.nodes == nullptr) {
        if (!mem_reserve(&pool_space, MAX_POOL_NODES * sizeof(StmtNode)))
            mem_out_of_memory();
        stmt_pool.nodes = reinterpret_cast<StmtNode*>(pool_space.base);
        stmt_pool.used = FIRST_INDEX;
    }
    size_t bytes = pool_space.committed != 0 ? pool_space.committed * 2 : FIRST_POOL_BYTES;
    if (bytes > pool_space.reserved)
        bytes = pool_space.reserved;
    if (bytes == pool_space.committed)
        mem_out_of_memory();  // the pool is full: every index, or all the address space it got
    mem_commit(&pool_space, bytes);
    stmt_pool.capacity = bytes / sizeof(StmtNode);
}

void stmt_tree_free(NodeIndex)
{
    stmt_pool_release();
}

size_t stmt_nodes_live()
{
    return stmt_pool.used > FIRST_INDEX ? stmt_pool.used - FIRST_INDEX : 0;
}

void stmt_pool_release()
{
    mem_unreserve(&pool_space);
    stmt_pool = NodePool{};
}
