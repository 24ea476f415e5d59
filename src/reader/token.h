// The token reader: standard input as a stream of tokens, one token ahead.
// Its state is module-level; there is one reader per process.
//
// The common path, a short word that lies whole in the input buffer and is
// a keyword or a number seen lately, is inline, so that the parser's loop
// keeps the reader's place in registers; the rest (long words, words that
// straddle a refill, the end of the input) is in token.cpp. So the state
// that the inline path needs is declared here, in the private part below;
// only token.cpp and the inline functions touch it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/inline.h"
#include "common/types.h"
#include "reader/word.h"
#include "reader/word_cache.h"

// How much the reader reads at a time: a block large enough that a read's
// system call costs nothing beside the words in it, small enough to stay
// in the second-level cache.
constexpr size_t INPUT_BUFFER_SIZE = size_t{256} << 10;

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
// Every run calls it first: it alone sets the reader's state.
void token_reset(int fd);
// Releases the reader's text buffers.
void token_release();

// Tests only: each read asks for at most `size` bytes (0 for a whole
// buffer), so that words cross refills every few bytes.
void token_set_read_size(size_t size);

// ---- Private: the reader's state and its inline path. ----

// A slot's own text, where a word that straddles a refill is copied: grown
// to hold the longest word copied into it.
struct TokenTextBuffer {
    char* data;
    size_t cap;
};

// One token slot. The two slots are filled alternately; the current one
// holds the current token, the spare one is where the next word goes.
// A slot's text is a view: where the word lies whole in the input buffer,
// it points there; else into the slot's own buffer.
struct TokenSlot {
    TokenKind kind;
    float value;     // for a number
    TokenText text;  // in the input buffer, or in `owned`
    TokenTextBuffer owned;
};

struct TokenReader {
    TokenSlot slots[2];
    TokenSlot* current;  // one of the slots
    TokenSlot* spare;    // the other
    // The part of the input buffer not yet looked at. The reader stands just
    // past the current token's word and the white-space byte that ended it,
    // so what lies from `pos` to `limit` is all that it has read ahead.
    const unsigned char* pos;
    const unsigned char* limit;
};
extern TokenReader token_reader;
extern WordCache token_words;

// Reads the next word into the spare slot from `pos` on, any word: one that
// does not end among its first 8 bytes, one that holds control bytes, one
// that reaches the end of what has been read, or the end of the input.
void token_read_general(TokenSlot* slot);

// The slot's kind and, for a number, its value, through the word cache:
// for a word of 1 to WORD_CACHE_WORD bytes whose first 8 are `group`
// (loaded whatever follows the word).
HOT_INLINE void token_decide(TokenSlot* slot, const char* word, size_t len, uint64_t group)
{
    uint64_t key = word_cache_key(group & PREFIX_MASKS.mask[len], len);
    const WordCacheEntry* decided = word_cached(&token_words, word, key);
    slot->kind = decided->kind;
    slot->value = decided->value;
}

// Past the white space at p: the byte at the limit is none (the input's
// sentinel, token.cpp), so the scan stops there by itself.
HOT_INLINE const unsigned char* token_space_end(const unsigned char* p)
{
    while (word_is_space(*p))
        p++;
    return p;
}

// Reads the next word into the spare slot: skips white space, takes the
// word up to the white-space byte after it, and steps over that byte too.
//
// The common word is decided from one load of 8 bytes: its end is the
// first byte below 0x21 among them, which is white space (and before the
// limit, where the padding begins), and its kind and value come from the
// word cache.
//
//     pos   p        end   limit
//     ─ ─ ─ OP·1·LOOP ─ ─ ─ ┤        (· white space)
//           ├┤ len 2: "OP", and pos moves past the byte at end
HOT_INLINE void token_read_word(TokenSlot* slot)
{
    const unsigned char* p = token_space_end(token_reader.pos);
    uint64_t group = word_load8(p);
    uint64_t marks = word_low_bytes(group);
    size_t len = word_first_mark(marks);
    const unsigned char* end = p + len;
    // from the limit on stand sentinel bytes, which are no marks, so a mark
    // is before the limit; a word that starts with a control byte (len 0)
    // does not end at white space
    if (marks == 0 || !word_is_space(*end)) {
        token_reader.pos = p;
        token_read_general(slot);
        return;
    }
    token_reader.pos = end + 1;
    const char* word = reinterpret_cast<const char*>(p);
    slot->text = {word, len};
    // a mark lies among the first 8 bytes, so the word has at most 7
    static_assert(WORD_CACHE_WORD == sizeof group - 1);
    token_decide(slot, word, len, group);
}

// The one operation behind token_next and token_peek.
// End of input is sticky without a test of its own here: once a read has
// found it, every later read finds it again at once and fills the slot
// with TOK_EOF, so both slots hold it. A caller that drops the text and the
// value pays for no test at all.
inline TokenKind token_fetch(bool advance, TokenText* text_out, float* value_out)
{
    TokenSlot* slot = token_reader.current;
    TokenKind kind = slot->kind;
    // the read first: a refill moves the current token's text
    if (advance) {
        TokenSlot* spare = token_reader.spare;
        token_read_word(spare);
        token_reader.current = spare;
        token_reader.spare = slot;
    }
    if (kind != TOK_EOF)
        *text_out = slot->text;
    if (kind == TOK_NUMBER)
        *value_out = slot->value;
    return kind;
}

inline TokenKind token_next(TokenText* text_out, float* value_out)
{
    return token_fetch(true, text_out, value_out);
}

inline TokenKind token_peek(TokenText* text_out, float* value_out)
{
    return token_fetch(false, text_out, value_out);
}

HOT_INLINE TokenKind token_current_kind()
{
    return token_reader.current->kind;
}
