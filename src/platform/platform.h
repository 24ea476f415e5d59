// The platform layer: the only code that knows the operating system. Each
// system has one implementation of this header, in a file named for it
// (platform_posix.cpp, platform_windows.cpp, platform_wasi.cpp; POSIX and
// WASI share the descriptor calls of platform_fd.cpp); the build picks one,
// and nothing above this layer tests which.
#pragma once

#include <cstddef>
#include <cstdint>

// Process start: standard input and output carry bytes exactly as they are
// (no line-end translation), and a reader of the output that went away makes
// a failed write instead of ending the process.
void plat_start();

// Reads up to len bytes, as many as have arrived; waits while none has, also
// on a descriptor that its parent made non-blocking (whose flags it shares
// with others, so they stay as they are). Returns the number of bytes, 0 at
// the end of the input, or -1 when reading fails.
ptrdiff_t plat_read(int fd, void* bytes, size_t len);
// Tests only: how many reads have come back with nothing because a
// non-blocking descriptor was not ready; each is then waited on, so there
// is one for each time the input ran dry, not one for each try.
uint64_t plat_reads_not_ready();
// Writes some of the bytes; waits while the descriptor takes none. Returns
// the number written (at least 1), or -1 when writing fails.
ptrdiff_t plat_write(int fd, const void* bytes, size_t len);
// Moves the descriptor's position back by `count` bytes when it is a file
// that can seek; a pipe or a terminal cannot give bytes back. True when the
// bytes were given back.
bool plat_unread(int fd, uint64_t count);
// True when the descriptor is a terminal (a console on Windows).
bool plat_is_terminal(int fd);
// Lets a pipe behind the descriptor hold `bytes` at once, where the system
// can; a hint, which may be refused.
void plat_widen_pipe(int fd, size_t bytes);

// The size of the huge pages that large tables ask for, on the systems
// where the layer asks (Linux's transparent huge pages, 2 MiB with the
// 4 KiB base pages of x86-64 and aarch64); blocks at least this large are
// aligned to it. 0 elsewhere: no table asks, none is aligned.
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
constexpr size_t PLAT_HUGE_PAGE = size_t{2} << 20;
#else
constexpr size_t PLAT_HUGE_PAGE = 0;
#endif

// A block of `bytes` (at least PLAT_HUGE_PAGE, which is not 0) for a large
// table, aligned for huge pages and asked to use them; released with free()
// like any other block. nullptr when refused.
void* plat_alloc_huge(size_t bytes);

// Read-write memory that grows while keeping what it holds. Its pages are
// taken only where they are written.
struct MemSpan {
    char* base;
    size_t size;
    size_t room;  // what the platform holds for it, where it holds more
};
// Makes the span `size` bytes long, more than it is (an empty span too),
// keeping its contents; it may move. Where there are huge pages, a span
// is aligned for them and asks for them. False, with the span as it was,
// when the system refuses.
bool plat_span_grow(MemSpan* span, size_t size);
void plat_span_free(MemSpan* span);
