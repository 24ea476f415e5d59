// Heap allocation. A request that cannot be met prints "Out of memory!" and
// ends the process with status 1; callers never see a null pointer.
#pragma once

#include <cstddef>
#include <cstdint>

void* mem_alloc(size_t size);
// size bytes at an address that is a multiple of alignment, a power of two.
void* mem_alloc_aligned(size_t alignment, size_t size);
void* mem_resize(void* block, size_t size);
// Grows a block whose first `used` bytes matter to `size` bytes. A block of
// a huge page or more moves to memory aligned for huge pages, and asks for
// them: one page fault per 2 MiB instead of one per 4 KiB.
void* mem_grow(void* block, size_t used, size_t size);
constexpr size_t HUGE_PAGE_BYTES = 2 << 20;

// A table that grows in place: address space reserved at once, and made
// usable (committed) from its start as the table fills, so that it never
// moves. Committed memory takes pages only where it is written.
struct Reservation {
    char* base;
    size_t reserved;
    size_t committed;
};

// Reserves up to `bytes` of address space, aligned for huge pages. Where
// the system refuses that much, it keeps half of the most that it could
// have (down to one huge page), leaving the rest to other allocations.
// False when not even that is to be had.
bool mem_reserve(Reservation* r, size_t bytes);
// Makes the reservation's first `bytes` usable, asking for huge pages;
// like any allocation, a refusal is "Out of memory!".
void mem_commit(Reservation* r, size_t bytes);
void mem_unreserve(Reservation* r);
void mem_free(void* block);
[[noreturn]] void mem_out_of_memory();

// Tests only: allocation number k from now on (1 for the next) fails as if
// memory had run out; 0 for never. mem_allocations counts the allocations
// made since the last call.
void mem_fail_at(uint64_t k);
uint64_t mem_allocations();
