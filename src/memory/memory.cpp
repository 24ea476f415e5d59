/*
 * Passes each heap request through one fault point and one null check, so that a refused request
 * ends the run through loopcost_exit instead of returning. Spans share the fault point, but try
 * smaller sizes before giving up.
 */
#include "memory/memory.h"

#include <cstdlib>
#include <cstring>

#include "output/exit.h"
#include "fault/fault.h"
#include "output/output.h"

static FaultPoint allocation_fault;
static uint64_t spans_to_refuse;

void mem_fail_at(uint64_t k)
{
    fault_set(&allocation_fault, k);
}

uint64_t mem_allocations()
{
    return allocation_fault.count;
}

void mem_refuse_spans(uint64_t count)
{
    spans_to_refuse = count;
}

static bool span_grown(MemSpan* span, size_t size)
{
    if (FAULTS_COMPILED_IN && spans_to_refuse > 0) {
        spans_to_refuse--;
        return false;
    }
    return plat_span_grow(span, size);
}

static bool injected_failure()
{
    return fault_hit(&allocation_fault);
}

void mem_out_of_memory()
{
    // The message goes into the output's static buffer, so reporting the failure needs no heap.
    out_str("Out of memory!\n");
    loopcost_exit(1);
}

// The block that an allocation returned, unless it failed or a failure is
// injected in its place: every allocation passes here once.
static void* allocated_or_out(void* block)
{
    if (block == nullptr)
        mem_out_of_memory();
    return block;
}

void* mem_resize(void* block, size_t size)
{
    return allocated_or_out(injected_failure() ? nullptr : realloc(block, size));
}

void mem_free(void* block)
{
    free(block);
}

void* mem_grow(void* block, size_t used, size_t size)
{
    // a system without huge pages never gets past the first test
    constexpr size_t HUGE_PAGE = PLAT_HUGE_PAGE != 0 ? PLAT_HUGE_PAGE : 1;
    if (PLAT_HUGE_PAGE == 0 || size < HUGE_PAGE)
        return mem_resize(block, size);
    // Rounding up would otherwise wrap past SIZE_MAX.
    if (size > SIZE_MAX - HUGE_PAGE)
        mem_out_of_memory();
    // With 2 MiB pages, a request for 3 MiB becomes 4 MiB.
    size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* grown = allocated_or_out(injected_failure() ? nullptr : plat_alloc_huge(rounded));
    if (used > 0)
        memcpy(grown, block, used);
    mem_free(block);
    return grown;
}

void mem_span_grow(MemSpan* span, size_t least, size_t limit)
{
    if (least > limit || least <= span->size || injected_failure())
        mem_out_of_memory();
    // Comparing with half the limit keeps the doubling from overflowing; an empty span doubles to
    // 0 and so takes least.
    size_t size = span->size <= limit / 2 ? span->size * 2 : limit;
    if (size < least)
        size = least;
    // halfway back towards the least after each refusal
    while (!span_grown(span, size)) {
        if (size == least)
            mem_out_of_memory();
        // The division rounds down, so the tries reach least exactly: from 16 with a least of 10
        // they go 13, 11, 10, then out of memory.
        size = least + (size - least) / 2;
    }
}

void mem_span_free(MemSpan* span)
{
    plat_span_free(span);
}
