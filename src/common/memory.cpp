#include "common/memory.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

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

void* mem_grow(void* block, size_t used, size_t size)
{
    if (size < HUGE_PAGE_BYTES)
        return mem_resize(block, size);
    size_t rounded = (size + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    void* grown = mem_alloc_aligned(HUGE_PAGE_BYTES, rounded);
#ifdef MADV_HUGEPAGE
    madvise(grown, rounded, MADV_HUGEPAGE);
#endif
    if (used > 0)
        memcpy(grown, block, used);
    mem_free(block);
    return grown;
}
