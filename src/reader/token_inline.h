// The token reader's common path, inline: a short word that lies whole in
// the input buffer, a keyword or a number seen lately. The parser asks for a
// token for every word; inline here, its loop keeps the reader's place in
// registers: out of line (link-time optimisation leaves it so) the program
// executed 17 % more instructions. So the reader's
// state is declared here; only token.cpp and this file touch it.
//
// A slot's text is a view: where the word lies whole in the input buffer,
// the slot points into it; only a word that straddles a refill is copied,
// into the slot's own buffer (token.cpp).
#pragma once

#include "common/inline.h"
#include "reader/word.h"
#include "reader/word_cache.h"

// One token slot. The two slots are filled alternately; the current one
// holds the current token, the other is where the next word goes.
struct TokenSlot {
    TokenKind kind;
    float value;     // for a number
    TokenText text;  // in the input buffer, or in the slot's own buffer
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

// Reads the next word into the slot from `pos` on, any word: one that does
// not end among its first 8 bytes, one that holds control bytes, one that
// reaches the end of what has been read, or the end of the input.
void token_read_general(int slot_index);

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

// Past the white space at p: the byte at the limit is none
// (TOKEN_SENTINEL), so the scan stops there by itself.
HOT_INLINE const unsigned char* token_space_end(const unsigned char* p)
{
    while (word_is_space(*p))
        p++;
    return p;
}

// Reads the next word into the slot: skips white space, takes the word up
// to the white-space byte after it, and steps over that byte too.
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
        token_read_general(static_cast<int>(slot - token_reader.slots));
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
