#include "analysis/tree.h"

#include <sys/mman.h>

#include "common/memory.h"

struct NodeBlock {
    NodeBlock* next;
    StmtNode nodes[NODE_BLOCK_SIZE];
};
static_assert(sizeof(NodeBlock) <= NODE_BLOCK_BYTES);

// A block is one huge page where the system offers them: a fault per block
// instead of one per 4 KiB.
static NodeBlock* new_block()
{
    void* block = mem_alloc_aligned(NODE_BLOCK_BYTES, NODE_BLOCK_BYTES);
#ifdef MADV_HUGEPAGE
    madvise(block, NODE_BLOCK_BYTES, MADV_HUGEPAGE);
#endif
    return static_cast<NodeBlock*>(block);
}

static NodeBlock* blocks;
static size_t block_used = NODE_BLOCK_SIZE;
static size_t live;

StmtNode* stmt_node_new(int kind)
{
    if (block_used == NODE_BLOCK_SIZE) {
        NodeBlock* block = new_block();
        block->next = blocks;
        blocks = block;
        block_used = 0;
    }
    StmtNode* node = &blocks->nodes[block_used++];
    node->kind = kind;
    node->value = 0.0f;
    node->left = nullptr;
    node->right = nullptr;
    live++;
    return node;
}

// Walks the tree without a stack: a left subtree is rotated into the right
// chain until the node has none, and then the node is done.
void stmt_tree_free(StmtNode* node)
{
    while (node != nullptr) {
        StmtNode* left = node->left;
        if (left != nullptr) {
            node->left = left->right;
            left->right = node;
            node = left;
        } else {
            StmtNode* right = node->right;
            node->right = nullptr;
            live--;
            node = right;
        }
    }
    if (live == 0)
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
    block_used = NODE_BLOCK_SIZE;
    live = 0;
}
