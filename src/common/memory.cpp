#include "common/memory.h"

#include <cstdlib>

#include "common/output.h"

void mem_out_of_memory()
{
    out_str("Out of memory!\n");
    loopcost_exit(1);
}

void* mem_alloc(size_t size)
{
    void* block = malloc(size);
    if (block == nullptr)
        mem_out_of_memory();
    return block;
}

void* mem_alloc_aligned(size_t alignment, size_t size)
{
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        mem_out_of_memory();
    return block;
}

void* mem_resize(void* block, size_t size)
{
    void* grown = realloc(block, size);
    if (grown == nullptr)
        mem_out_of_memory();
    return grown;
}

void mem_free(void* block)
{
    free(block);
}
