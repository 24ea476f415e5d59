#include "analysis/tree.h"

NodePool stmt_pool;
static MemSpan pool_space;

// Index 0 stays unused, so that it can mean no node.
constexpr size_t FIRST_INDEX = NO_NODE + 1;

// Doubles the pool, or grows it by what the system still gives, by one
// first size at the least. A pool that holds every index is full.
void stmt_pool_grow()
{
    if (stmt_pool.nodes == nullptr)
        stmt_pool.used = FIRST_INDEX;
    size_t least = pool_space.size + FIRST_POOL_BYTES;
    if (pool_space.size > MAX_POOL_BYTES - FIRST_POOL_BYTES)
        least = MAX_POOL_BYTES;
    mem_span_grow(&pool_space, least, MAX_POOL_BYTES);
    stmt_pool.nodes = reinterpret_cast<StmtNode*>(pool_space.base);
    stmt_pool.capacity = pool_space.size / sizeof(StmtNode);
}

void stmt_maker_grow(NodeMaker* maker)
{
    stmt_maker_close(*maker);
    stmt_pool_grow();
    *maker = stmt_maker_open();
}

size_t stmt_nodes_live()
{
    return stmt_pool.used > FIRST_INDEX ? stmt_pool.used - FIRST_INDEX : 0;
}

void stmt_tree_free()
{
    mem_span_free(&pool_space);
    stmt_pool = NodePool{};
}
