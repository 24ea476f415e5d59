#include "common/memory.h"

#include <cstdlib>

#include "common/exit.h"
#include "common/output.h"

static uint64_t allocations;
static uint64_t failing_allocation;  // 0: none is injected

void mem_fail_at(uint64_t k)
{
    failing_allocation = k;
    allocations = 0;
}

uint64_t mem_allocations()
{
    return allocations;
}

// Counts an allocation; true when it is the one that must fail.
static bool injected_failure()
{
    return ++allocations == failing_allocation;
}

void mem_out_of_memory()
{
    out_str("Out of memory!\n");
    loopcost_exit(1);
}

void* mem_alloc(size_t size)
{
    void* block = injected_failure() ? nullptr : malloc(size);
    if (block == nullptr)
        mem_out_of_memory();
    return block;
}

void* mem_alloc_aligned(size_t alignment, size_t size)
{
    void* block = nullptr;
    if (injected_failure() || posix_memalign(&block, alignment, size) != 0)
        mem_out_of_memory();
    return block;
}

void* mem_resize(void* block, size_t size)
{
    void* grown = injected_failure() ? nullptr : realloc(block, size);
    if (grown == nullptr)
        mem_out_of_memory();
    return grown;
}

void mem_free(void* block)
{
    free(block);
}
