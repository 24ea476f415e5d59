// Buffered standard output. Every byte the program prints goes through here,
// diagnostics included; a failed write is remembered and turns the exit
// status into 1.
#pragma once

#include <cstddef>
#include <cstdint>

// A report is written in pieces of this size: large enough that a write's
// system call costs nothing beside the bytes in it.
constexpr size_t OUTPUT_BUFFER_SIZE = size_t{1} << 20;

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
// True once any write has failed: nothing more reaches the output.
bool out_failed();

// A cursor into the output's buffer, for output made of many small pieces
// (the listings' entries), which are written in place instead of through a
// call each. Pieces are at most the `piece` bytes that out_cursor_open
// is given, at most OUTPUT_BUFFER_SIZE.
//
//     bytes             at          limit       buffer's end
//     ├─ written ───────┼── free ────┼── piece ──┤
//
// The bytes before `at` are the cursor's own until it hands them to the
// output (out_cursor_make_room, out_cursor_commit); only then do they
// count as printed. A piece that starts at or before `limit` fits; when
// `at` has passed it, out_cursor_make_room writes the buffer out first.
// Until the cursor is committed, nothing else may print.
struct OutCursor {
    char* at;     // where the next byte goes
    char* limit;  // the last place where a whole piece still fits
};
OutCursor out_cursor_open(size_t piece);
// The limit of every cursor opened for pieces of that size.
char* out_cursor_limit(size_t piece);
// Hands the bytes before `at` to the output and writes them out: the
// cursor that stands at the start of the empty buffer (out_failed() tells
// whether the writes went through). By value, so that a caller's cursor can
// stay in registers.
OutCursor out_cursor_make_room(OutCursor cursor);
// Hands the bytes before `at` to the output; the cursor is done.
void out_cursor_commit(const OutCursor& cursor);

// Tests only: write call number k from now on (1 for the next) fails as a
// full disk would; 0 for never.
void out_fail_write_at(uint64_t k);
// Tests only: how many times the output has asked the system to take what
// it holds (a flush, or a piece too large for the buffer).
uint64_t out_write_requests();
// Tests only: the output counts as a terminal (for out_word), or not,
// whatever its descriptor is, until out_set_fd.
void out_set_terminal(bool terminal);
