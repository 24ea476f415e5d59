// Heap allocation. A request that cannot be met prints "Out of memory!" and
// ends the process with status 1; callers never see a null pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

void* mem_resize(void* block, size_t size);
// Grows a block whose first `used` bytes matter to `size` bytes. Where the
// system has huge pages, a block of one or more moves to memory aligned for
// them, and asks for them: one page fault per huge page instead of one per
// base page.
void* mem_grow(void* block, size_t used, size_t size);
void mem_free(void* block);

// A table that grows without a copy where the system can move pages
// (MemSpan): to at least `least` bytes and at most `limit`, doubling; where
// the system refuses that much, as much more as it gives, down to `least`.
void mem_span_grow(MemSpan* span, size_t least, size_t limit);
void mem_span_free(MemSpan* span);

[[noreturn]] void mem_out_of_memory();

// Tests only: allocation number k from now on (1 for the next) fails as if
// memory had run out; 0 for never. mem_allocations counts the allocations
// made since mem_fail_at was last called.
void mem_fail_at(uint64_t k);
uint64_t mem_allocations();
// Tests only: the next `count` times that a span asks the system to grow,
// the system refuses, as when address space runs short.
void mem_refuse_spans(uint64_t count);
