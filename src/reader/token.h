// The token reader: standard input as a stream of tokens, one token ahead.
// Its state is module-level; there is one reader per process. The common
// path is inline (token_inline.h, included at the end).
#pragma once

#include <cstddef>

#include "common/types.h"

// How much the reader reads at a time.
constexpr size_t INPUT_BUFFER_SIZE = 1 << 18;

// A token's text: the whole word as read, any bytes but white space.
// It stays valid until the second token_next after the call that handed it
// out (the first one for token_next itself).
struct TokenText {
    const char* data;
    size_t len;
};

// A literal as a token's text.
template <size_t N>
constexpr TokenText token_text(const char (&literal)[N])
{
    return {literal, N - 1};
}

// Consumes (token_next) or looks at (token_peek) the current token and
// returns its kind. The text and, for a number, the value are written
// through the pointers; at end of input neither is written.
inline TokenKind token_next(TokenText* text_out, float* value_out);
inline TokenKind token_peek(TokenText* text_out, float* value_out);
// The current token's kind alone: token_peek for a caller that wants
// neither the text nor the value.
inline TokenKind token_current_kind();
// Reads the first word, so that it is the current token when parsing starts.
void token_prime();

// Leaves the input's position just past the current token's word and the
// white-space byte after it, where the input is a file that can seek: a
// command that reads the same file next starts there. A pipe or a terminal
// cannot give back what was read ahead.
void token_give_back();

// Starts the reader afresh on another input (standard input by default).
void token_reset(int fd);
// Releases the reader's text buffers.
void token_release();

// Tests only: each read asks for at most `size` bytes (0 for a whole
// buffer), so that words cross refills every few bytes.
void token_set_read_size(size_t size);


#include "reader/token_inline.h"
