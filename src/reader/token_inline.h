// The token reader's common path, inline: a word that lies whole in the
// input buffer, a keyword or a number seen lately. The parser asks for a
// token for every word; inline here, its loop keeps the reader's place in
// registers, which saves about a sixth of the program's instructions over
// calls that link-time optimisation leaves out of line. So the reader's
// state is declared here; only token.cpp and this file touch it.
//
// A slot's text is a view: where the word lies whole in the input buffer,
// the slot points into it; only a word that straddles a refill is copied,
// into the slot's own buffer (token.cpp).
#pragma once

#include "common/inline.h"
#include "reader/number.h"
#include "reader/word.h"

// One token slot. The two slots are filled alternately; the current one
// holds the current token, the other is where the next word goes.
struct TokenSlot {
    TokenKind kind;
    float value;     // for a number
    TokenText text;  // in the input buffer, or in the slot's own buffer
    bool owned;      // the text lies in the slot's own buffer
};

struct TokenReader {
    TokenSlot slots[2];
    int current;
    // The part of the input buffer not yet looked at. The reader stands just
    // past the current token's word and the white-space byte that ended it,
    // so what lies from `pos` to `limit` is all that it has read ahead.
    const unsigned char* pos;
    const unsigned char* limit;
};

extern TokenReader token_reader;
extern NumberCache token_numbers;

// Reads the next word into the slot the slow way: across refills, at the
// end of the input, after white space that runs to the end of the buffer.
void token_read_slow(int slot_index);

// Past the white space at p: the byte at the limit is none
// (TOKEN_SENTINEL), so the scan stops there by itself.
inline const unsigned char* token_space_end(const unsigned char* p)
{
    while (word_is_space(*p))
        p++;
    return p;
}

// The slot's kind and, for a number, its value, from its text.
inline void token_classify(TokenSlot* slot)
{
    TokenText word = slot->text;
    uint64_t group = word_load8(word.data);
    slot->kind = word_keyword(group, word.len);
    if (slot->kind != TOK_NUMBER)
        return;
    if (word.len > NUMBER_CACHE_WORD) {
        slot->value = 0.0f;  // a word that holds no number at its start
        number_scan(word.data, word.len, &slot->value);
        return;
    }
    slot->value = number_cached(&token_numbers, word.data, word.len, group & PREFIX_MASKS.mask[word.len]);
}

// The word from start to end, which lies whole in the input buffer and
// ends at white space, as the slot's token; the reader steps past it and
// that white-space byte.
inline void token_take_word(TokenSlot* slot, const unsigned char* start, const unsigned char* end)
{
    slot->text = {reinterpret_cast<const char*>(start), static_cast<size_t>(end - start)};
    slot->owned = false;
    token_reader.pos = end + 1;
    token_classify(slot);
}

// Reads the next word into the slot: skips white space, takes the word up
// to the white-space byte after it, and steps over that byte too.
inline void token_read_word(int slot_index)
{
    const unsigned char* p = token_space_end(token_reader.pos);
    const unsigned char* limit = token_reader.limit;
    const unsigned char* end = p < limit ? word_end(p, limit) : nullptr;
    if (end == nullptr) {
        token_reader.pos = p;
        token_read_slow(slot_index);
        return;
    }
    token_take_word(&token_reader.slots[slot_index], p, end);
}

// The one operation behind token_next and token_peek.
// End of input is sticky without a test of its own here: once a read has
// found it, every later read finds it again at once and fills the slot
// with TOK_EOF, so both slots hold it. A caller that drops the text and the
// value pays for no test at all.
inline TokenKind token_fetch(bool advance, TokenText* text_out, float* value_out)
{
    int current = token_reader.current;
    const TokenSlot* slot = &token_reader.slots[current];
    TokenKind kind = slot->kind;
    // the read first: a refill moves the current token's text
    if (advance) {
        token_read_word(1 - current);
        token_reader.current = 1 - current;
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
