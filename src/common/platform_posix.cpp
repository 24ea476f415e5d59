// The platform layer on POSIX systems: Linux, the BSDs, macOS.
#include "common/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

void plat_start()
{
    signal(SIGPIPE, SIG_IGN);
}

// Waits until the descriptor is ready for the events (POLLIN or POLLOUT) or
// has hung up. False when it cannot be waited on.
static bool wait_ready(int fd, short events)
{
    struct pollfd ready = {fd, events, 0};
    for (;;) {
        int n = poll(&ready, 1, -1);
        if (n > 0)
            return (ready.revents & POLLNVAL) == 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// A call that the descriptor did not take: interrupted, or a non-blocking
// descriptor that is not ready, which is waited on.
static bool worth_retrying(int fd, short events)
{
    if (errno == EINTR)
        return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, events);
}

ptrdiff_t plat_read(int fd, void* bytes, size_t len)
{
    for (;;) {
        ssize_t n = read(fd, bytes, len);
        if (n >= 0)
            return n;
        if (!worth_retrying(fd, POLLIN))
            return -1;
    }
}

ptrdiff_t plat_write(int fd, const void* bytes, size_t len)
{
    for (;;) {
        ssize_t n = write(fd, bytes, len);
        if (n > 0)
            return n;
        if (n == 0 || !worth_retrying(fd, POLLOUT))
            return -1;
    }
}

bool plat_unread(int fd, uint64_t count)
{
    struct stat status;
    if (count == 0)
        return true;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        count > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return lseek(fd, -static_cast<off_t>(count), SEEK_CUR) != -1;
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
