// The platform layer on POSIX systems: Linux, the BSDs, macOS (their
// descriptors in platform_fd.cpp).
#include "platform/platform.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A closed pipe and a file past its size limit fail the write that meets
// them, as a full disk does, instead of ending the process by a signal.
void plat_start()
{
    signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
    signal(SIGXFSZ, SIG_IGN);
#endif
}

bool plat_is_terminal(int fd)
{
    return isatty(fd) == 1;
}

void plat_widen_pipe(int fd, size_t bytes)
{
#ifdef F_SETPIPE_SZ
    struct stat status;
    if (bytes <= static_cast<size_t>(std::numeric_limits<int>::max()) && fstat(fd, &status) == 0 &&
        S_ISFIFO(status.st_mode))
        fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
#else
    (void)fd;
    (void)bytes;
#endif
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

void* plat_alloc_huge(size_t bytes)
{
    void* block = nullptr;
    if (posix_memalign(&block, PLAT_HUGE_PAGE, bytes) != 0)
        return nullptr;
    ask_for_huge_pages(block, bytes);
    return block;
}

// `bytes` of address space at a multiple of PLAT_HUGE_PAGE, with that
// protection; nullptr when refused.
static char* map_aligned(size_t bytes, int protection)
{
    if (bytes > SIZE_MAX - PLAT_HUGE_PAGE)
        return nullptr;
    // one huge page more, to align the start; the rest is given back
    size_t span = bytes + PLAT_HUGE_PAGE;
    void* at = mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    if constexpr (PLAT_HUGE_PAGE == 0)
        return static_cast<char*>(at);
    uintptr_t start = reinterpret_cast<uintptr_t>(at);
    uintptr_t aligned = (start + PLAT_HUGE_PAGE - 1) & ~uintptr_t{PLAT_HUGE_PAGE - 1};
    uintptr_t end = start + span;
    if (aligned > start)
        munmap(at, aligned - start);
    if (aligned + bytes < end)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<char*>(aligned);
}

// Moves the span's pages to a larger place without copying them (Linux):
// in place when the addresses after it are free; else to a place aligned
// for huge pages, reserved first; else, under a limit on address space that
// leaves no room for that reservation, wherever the system puts it.
static char* move_pages(MemSpan* span, size_t size)
{
#ifdef MREMAP_MAYMOVE
    void* grown = mremap(span->base, span->size, size, 0);
    if (grown != MAP_FAILED)
        return static_cast<char*>(grown);
    if (char* target = map_aligned(size, PROT_NONE)) {
        grown = mremap(span->base, span->size, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (grown != MAP_FAILED)
            return static_cast<char*>(grown);
        munmap(target, size);
    }
    grown = mremap(span->base, span->size, size, MREMAP_MAYMOVE);
    return grown != MAP_FAILED ? static_cast<char*>(grown) : nullptr;
#else
    // elsewhere: a new place and a copy
    char* grown = map_aligned(size, PROT_READ | PROT_WRITE);
    if (grown != nullptr) {
        memcpy(grown, span->base, span->size);
        munmap(span->base, span->size);
    }
    return grown;
#endif
}

bool plat_span_grow(MemSpan* span, size_t size)
{
    char* grown = span->base == nullptr ? map_aligned(size, PROT_READ | PROT_WRITE) : move_pages(span, size);
    if (grown == nullptr)
        return false;
    ask_for_huge_pages(grown + span->size, size - span->size);
    span->base = grown;
    span->size = size;
    return true;
}

void plat_span_free(MemSpan* span)
{
    if (span->base != nullptr)
        munmap(span->base, span->size);
    *span = MemSpan{};
}
