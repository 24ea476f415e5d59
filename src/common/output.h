// Buffered standard output. Every byte the program prints goes through here,
// diagnostics included; a failed write is remembered and turns the exit
// status into 1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t OUTPUT_BUFFER_SIZE = 1 << 20;

// Starts the output afresh on the descriptor (standard output by default),
// noting whether it is a terminal.
void out_set_fd(int fd);
void out_bytes(const char* bytes, size_t len);
// A word of the input, shown in a diagnostic: exactly as read, except on a
// terminal, where every byte outside printable ASCII shows as a backslash
// and three octal digits (\033), so that no word can drive the terminal.
void out_word(const char* word, size_t len);
void out_str(const char* text);
void out_int(int64_t value);
// Writes out what is buffered; false once any write has failed.
bool out_flush();

// Room for n more bytes (n at most OUTPUT_BUFFER_SIZE) without a flush;
// returns where to write them. Commit them with out_commit. Inline, since
// the listings reserve once per entry.
struct OutputBuffer {
    char bytes[OUTPUT_BUFFER_SIZE];
    size_t used;
};
extern OutputBuffer out_buffer;

inline char* out_reserve(size_t n)
{
    if (n > OUTPUT_BUFFER_SIZE - out_buffer.used)
        out_flush();
    return out_buffer.bytes + out_buffer.used;
}

inline void out_commit(char* end)
{
    out_buffer.used = static_cast<size_t>(end - out_buffer.bytes);
}

// Tests only: write call number k from now on (1 for the next) fails as a
// full disk would; 0 for never.
void out_fail_write_at(uint64_t k);
