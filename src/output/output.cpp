#include "output/output.h"

#include <cstring>
#include <limits>

#include "common/decimal.h"
#include "fault/fault.h"
#include "platform/platform.h"

struct OutputBuffer {
    char bytes[OUTPUT_BUFFER_SIZE];
    size_t used;
};
static OutputBuffer out_buffer;
static int out_fd = 1;
static bool out_broken;
static bool out_terminal;
static FaultPoint write_fault;
static uint64_t write_requests;

void out_set_fd(int fd)
{
    out_fd = fd;
    out_buffer.used = 0;
    out_broken = false;
    out_terminal = plat_is_terminal(fd);
    // into a pipe, each write can then hand over a whole buffer
    plat_widen_pipe(fd, OUTPUT_BUFFER_SIZE);
}

void out_fail_write_at(uint64_t k)
{
    fault_set(&write_fault, k);
}

uint64_t out_write_requests()
{
    return write_requests;
}

void out_set_terminal(bool terminal)
{
    out_terminal = terminal;
}

static ptrdiff_t write_some(const char* bytes, size_t len)
{
    if (fault_hit(&write_fault))
        return -1;
    return plat_write(out_fd, bytes, len);
}

static void write_all(const char* bytes, size_t len)
{
    write_requests++;
    while (len > 0 && !out_broken) {
        ptrdiff_t n = write_some(bytes, len);
        if (n <= 0) {
            out_broken = true;
            break;
        }
        bytes += n;
        len -= static_cast<size_t>(n);
    }
}

bool out_flush()
{
    write_all(out_buffer.bytes, out_buffer.used);
    out_buffer.used = 0;
    return !out_broken;
}

void out_bytes(const char* bytes, size_t len)
{
    if (len > OUTPUT_BUFFER_SIZE - out_buffer.used) {
        out_flush();
        if (len >= OUTPUT_BUFFER_SIZE) {
            write_all(bytes, len);
            return;
        }
    }
    memcpy(out_buffer.bytes + out_buffer.used, bytes, len);
    out_buffer.used += len;
}

// Room for n more bytes (n at most OUTPUT_BUFFER_SIZE) without a flush:
// where to write them. out_commit hands them over.
static char* out_reserve(size_t n)
{
    if (n > OUTPUT_BUFFER_SIZE - out_buffer.used)
        out_flush();
    return out_buffer.bytes + out_buffer.used;
}

static void out_commit(char* end)
{
    out_buffer.used = static_cast<size_t>(end - out_buffer.bytes);
}

char* out_cursor_limit(size_t piece)
{
    return out_buffer.bytes + OUTPUT_BUFFER_SIZE - piece;
}

OutCursor out_cursor_open(size_t piece)
{
    char* at = out_reserve(piece);
    return OutCursor{at, out_cursor_limit(piece)};
}

OutCursor out_cursor_make_room(OutCursor cursor)
{
    out_commit(cursor.at);
    out_flush();
    cursor.at = out_buffer.bytes;
    return cursor;
}

bool out_failed()
{
    return out_broken;
}

void out_cursor_commit(const OutCursor& cursor)
{
    out_commit(cursor.at);
}

void out_str(const char* text)
{
    out_bytes(text, strlen(text));
}

void out_int(int64_t value)
{
    // every digit of a 64-bit value and its sign
    char digits[std::numeric_limits<int64_t>::digits10 + 2];
    char* end = digits + sizeof digits;
    // the magnitude in 64 unsigned bits, which hold the most negative value's
    // too
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char* p = decimal_digits_before(end, magnitude, 1);
    if (value < 0)
        *--p = '-';
    out_bytes(p, static_cast<size_t>(end - p));
}

// Shown as it is on a terminal: printable ASCII. Every other byte could be
// part of a control sequence, or be invisible.
static bool is_printable(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}

void out_word(const char* word, size_t len)
{
    if (!out_terminal) {
        out_bytes(word, len);
        return;
    }
    constexpr size_t ESCAPED_SIZE = 4;  // a backslash and three octal digits
    for (size_t i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        char* p = out_reserve(ESCAPED_SIZE);
        if (is_printable(c)) {
            *p++ = static_cast<char>(c);
        } else {
            *p++ = '\\';
            *p++ = static_cast<char>('0' + (c >> 6));
            *p++ = static_cast<char>('0' + ((c >> 3) & 7));
            *p++ = static_cast<char>('0' + (c & 7));
        }
        out_commit(p);
    }
}
