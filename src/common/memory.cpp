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

// A hint only: the system may or may not back the range with huge pages.
static void ask_for_huge_pages(void* at, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    madvise(at, bytes, MADV_HUGEPAGE);
#else
    (void)at;
    (void)bytes;
#endif
}

void* mem_grow(void* block, size_t used, size_t size)
{
    if (size < HUGE_PAGE_BYTES)
        return mem_resize(block, size);
    size_t rounded = (size + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    void* grown = mem_alloc_aligned(HUGE_PAGE_BYTES, rounded);
    ask_for_huge_pages(grown, rounded);
    if (used > 0)
        memcpy(grown, block, used);
    mem_free(block);
    return grown;
}

bool mem_reserve(Reservation* r, size_t bytes)
{
    *r = Reservation{};
    bool refused = false;
    for (; bytes >= HUGE_PAGE_BYTES; bytes /= 2, refused = true) {
        // one huge page more, to align the start
        size_t span = bytes + HUGE_PAGE_BYTES;
        void* at = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED)
            continue;
        // Where address space is limited, keep only half of what could be
        // had: the rest of the program needs room too.
        size_t kept = refused && bytes > HUGE_PAGE_BYTES ? bytes / 2 : bytes;
        uintptr_t start = reinterpret_cast<uintptr_t>(at);
        uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) & ~uintptr_t{HUGE_PAGE_BYTES - 1};
        // give back what lies outside the aligned range
        if (aligned > start)
            munmap(at, aligned - start);
        if (aligned + kept < start + span)
            munmap(reinterpret_cast<void*>(aligned + kept), start + span - (aligned + kept));
        r->base = reinterpret_cast<char*>(aligned);
        r->reserved = kept;
        return true;
    }
    return false;
}

void mem_commit(Reservation* r, size_t bytes)
{
    if (bytes <= r->committed)
        return;
    char* from = r->base + r->committed;
    size_t more = bytes - r->committed;
    if (bytes > r->reserved || injected_failure() || mprotect(from, more, PROT_READ | PROT_WRITE) != 0)
        mem_out_of_memory();
    ask_for_huge_pages(from, more);
    r->committed = bytes;
}

void mem_unreserve(Reservation* r)
{
    if (r->base != nullptr)
        munmap(r->base, r->reserved);
    *r = Reservation{};
}
