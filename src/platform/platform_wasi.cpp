// The platform layer on WebAssembly under WASI (preview 1): the module's one
// linear memory; the host's descriptors through wasi-libc's POSIX calls, as
// on POSIX systems (platform_fd.cpp). There are no signals, no pipes to
// widen and no huge pages, and standard output is never taken for a
// terminal: escaping a diagnostic's word there would change its bytes.
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

void plat_start()
{
}

bool plat_is_terminal(int)
{
    return false;
}

void plat_widen_pipe(int, size_t)
{
}

void* plat_alloc_huge(size_t bytes)
{
    return malloc(bytes);
}

// Linear memory grows at its end, a WebAssembly page at a time (sbrk, which
// malloc uses too), and never shrinks; its pages are backed only where they
// are written, so that memory grown ahead costs address space, not memory.
// A span takes a large room at the end and grows within it without a call;
// malloc's heap grows past the room:
//
//   | malloc's heap | span      . . . room . . . . . . . | heap (later) |
//
// When the span outgrows its room, it grows in place if it is still at the
// end; else it moves to the end with a copy, and the room it leaves is not
// used again:
//
//   | heap | span . . room . . | heap | span  . . . . new room . . . . |
//   | heap | (left) . . . . .  | heap | ...                              |
//
// A room is ROOM_AHEAD times the span's size, and at least the run's least
// room, so that a run never moves its span while its tree fits there. Where
// the host refuses that much (a module's maximum), the span takes less,
// down to what it was asked for. The least room follows the input where its
// size is known (standard input a regular file, as the page's host presents
// it): the tree takes about 5 bytes of memory a byte of input, and a room
// of ROOM_PER_INPUT_BYTE a byte holds it with its stacks, so that a small
// run reserves a small memory; it is never under ROOM_SMALLEST, nor over
// ROOM_LEAST, which is also the room where the size is not known (a pipe).
//
// malloc copes with memory that others took from sbrk, but on its first
// call it takes all of linear memory up to the end as its own: it must have
// been called before the first span.
constexpr size_t WASM_PAGE = 65536;
constexpr size_t ROOM_AHEAD = 8;
constexpr size_t ROOM_LEAST = size_t{512} << 20;
constexpr size_t ROOM_SMALLEST = size_t{1} << 20;
constexpr size_t ROOM_PER_INPUT_BYTE = 16;
// what one call of sbrk can grow by
constexpr uintptr_t SBRK_STEP = static_cast<uintptr_t>(std::numeric_limits<intptr_t>::max()) / WASM_PAGE * WASM_PAGE;

static uintptr_t memory_end()
{
    return reinterpret_cast<uintptr_t>(sbrk(0));
}

// Grows linear memory so that it ends at `end` or just after it. False when
// the host refuses (the module's maximum, or the host's); what it grew
// stays grown.
static bool memory_reach(uintptr_t end)
{
    for (uintptr_t now = memory_end(); now < end; now = memory_end()) {
        uintptr_t grow = (end - now + WASM_PAGE - 1) / WASM_PAGE * WASM_PAGE;
        if (sbrk(static_cast<intptr_t>(grow < SBRK_STEP ? grow : SBRK_STEP)) == reinterpret_cast<void*>(-1))
            return false;
    }
    return true;
}

// The least room of this run's spans, found at the first span.
static size_t least_room()
{
    static size_t least = 0;
    if (least != 0)
        return least;
    least = ROOM_LEAST;
    struct stat status;
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0) {
        auto input = static_cast<uint64_t>(status.st_size);
        if (input < ROOM_LEAST / ROOM_PER_INPUT_BYTE)
            least = std::max(ROOM_SMALLEST, static_cast<size_t>(input) * ROOM_PER_INPUT_BYTE);
    }
    return least;
}

// Room for `size` bytes from `base`, the end of linear memory: as much of
// the ideal room as the host gives, halving, but at least `size`; 0 when not
// even that is given. What linear memory grew by is all the span's: the
// room runs to its new end (whole pages, and what a refused try left).
static size_t take_room(uintptr_t base, size_t size)
{
    if (size > UINTPTR_MAX - base)
        return 0;
    size_t most = UINTPTR_MAX - base;
    size_t room = size <= most / ROOM_AHEAD ? size * ROOM_AHEAD : most;
    size_t least = least_room();
    if (room < least)
        room = least < most ? least : most;
    while (room > size && !memory_reach(base + room))
        room = size + (room - size) / 2;
    if (room == size && !memory_reach(base + size))
        return 0;
    return memory_end() - base;
}

// A block kept for the whole run, through a volatile pointer so that the
// call is made (a compiler may drop an allocation that nothing uses).
static void* volatile malloc_started;

bool plat_span_grow(MemSpan* span, size_t size)
{
    if (size <= span->room) {
        span->size = size;
        return true;
    }
    if (malloc_started == nullptr)
        malloc_started = malloc(1);
    uintptr_t base = reinterpret_cast<uintptr_t>(span->base);
    bool at_end = span->base != nullptr && base + span->room == memory_end();
    if (!at_end)
        base = memory_end();
    size_t room = take_room(base, size);
    if (room == 0)
        return false;
    if (!at_end && span->base != nullptr)
        memcpy(reinterpret_cast<char*>(base), span->base, span->size);
    *span = MemSpan{reinterpret_cast<char*>(base), size, room};
    return true;
}

void plat_span_free(MemSpan* span)
{
    // linear memory is not given back; one run per instance
    *span = MemSpan{};
}
