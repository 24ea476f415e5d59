// The platform layer on Windows, through the C runtime's descriptors and
// the Win32 memory and console calls.
#include "platform/platform.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void plat_start()
{
    // the runtime opens both in text mode, which turns "\n" into "\r\n" on
    // the way out and drops "\r" on the way in
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

// The runtime's calls take an unsigned int count.
static unsigned int runtime_count(size_t len)
{
    return len < INT_MAX ? static_cast<unsigned int>(len) : INT_MAX;
}

ptrdiff_t plat_read(int fd, void* bytes, size_t len)
{
    int n = _read(fd, bytes, runtime_count(len));
    return n >= 0 ? n : -1;
}

// The runtime's reads wait for the input themselves.
uint64_t plat_reads_not_ready()
{
    return 0;
}

ptrdiff_t plat_write(int fd, const void* bytes, size_t len)
{
    int n = _write(fd, bytes, runtime_count(len));
    return n > 0 ? n : -1;
}

static HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool plat_unread(int fd, uint64_t count)
{
    if (count == 0)
        return true;
    if (GetFileType(handle_of(fd)) != FILE_TYPE_DISK || count > static_cast<uint64_t>(LLONG_MAX))
        return false;
    return _lseeki64(fd, -static_cast<long long>(count), SEEK_CUR) != -1;
}

bool plat_is_terminal(int fd)
{
    // a console answers for its mode; the null device, which the runtime
    // also calls a character device, does not
    DWORD mode;
    return GetConsoleMode(handle_of(fd), &mode) != 0;
}

void plat_widen_pipe(int, size_t)
{
}

void* plat_alloc_huge(size_t bytes)
{
    // large pages need a privilege that programs do not have by default
    return malloc(bytes);
}

bool plat_span_grow(MemSpan* span, size_t size)
{
    // committed pages are backed only once they are touched
    void* grown = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (grown == nullptr)
        return false;
    if (span->base != nullptr) {
        memcpy(grown, span->base, span->size);
        VirtualFree(span->base, 0, MEM_RELEASE);
    }
    span->base = static_cast<char*>(grown);
    span->size = size;
    return true;
}

void plat_span_free(MemSpan* span)
{
    if (span->base != nullptr)
        VirtualFree(span->base, 0, MEM_RELEASE);
    *span = MemSpan{};
}
