// Heap allocation. A request that cannot be met prints "Out of memory!" and
// ends the process with status 1; callers never see a null pointer.
#pragma once

#include <cstddef>

void* mem_alloc(size_t size);
// size bytes at an address that is a multiple of alignment, a power of two.
void* mem_alloc_aligned(size_t alignment, size_t size);
void* mem_resize(void* block, size_t size);
void mem_free(void* block);
[[noreturn]] void mem_out_of_memory();
