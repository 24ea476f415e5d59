#include "analysis/tree.h"

#include <sys/mman.h>

#include "common/memory.h"

// A block's header; its nodes follow it.
struct NodeBlock {
    NodeBlock* next;
    size_t capacity;
};

static NodeBlock* blocks;
static size_t block_used;
static size_t next_block_bytes = FIRST_NODE_BLOCK_BYTES;
static size_t live;

// A full-sized block is one huge page where the system offers them: a fault
// per block instead of one per 4 KiB.
static void add_block()
{
    size_t bytes = next_block_bytes;
    void* memory;
    if (bytes == NODE_BLOCK_BYTES) {
        memory = mem_alloc_aligned(NODE_BLOCK_BYTES, NODE_BLOCK_BYTES);
#ifdef MADV_HUGEPAGE
        madvise(memory, NODE_BLOCK_BYTES, MADV_HUGEPAGE);
#endif
    } else {
        memory = mem_alloc(bytes);
        next_block_bytes = bytes * 2;
    }
    NodeBlock* block = static_cast<NodeBlock*>(memory);
    block->next = blocks;
    block->capacity = (bytes - sizeof(NodeBlock)) / sizeof(StmtNode);
    blocks = block;
    block_used = 0;
}

StmtNode* stmt_node_new(int kind)
{
    if (blocks == nullptr || block_used == blocks->capacity)
        add_block();
    StmtNode* node = reinterpret_cast<StmtNode*>(blocks + 1) + block_used++;
    node->kind = kind;
    node->value = 0.0f;
    node->left = nullptr;
    node->right = nullptr;
    live++;
    return node;
}

void stmt_tree_free(StmtNode*)
{
    stmt_pool_release();
}

size_t stmt_nodes_live()
{
    return live;
}

void stmt_pool_release()
{
    while (blocks != nullptr) {
        NodeBlock* next = blocks->next;
        mem_free(blocks);
        blocks = next;
    }
    block_used = 0;
    next_block_bytes = FIRST_NODE_BLOCK_BYTES;
    live = 0;
}
