// The token reader: standard input as a stream of tokens, one token ahead.
// Its state is module-level; there is one reader per process.
//
// The parser asks for a token for every word, so the common case (a word
// that lies whole in the input buffer, a keyword or a number seen lately)
// is inline here, where the parser's loop can keep the reader's place in
// registers; everything else is out of line in token.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/types.h"

constexpr size_t INPUT_BUFFER_SIZE = 1 << 18;
// Every word's text is followed by at least WORD_PADDING readable bytes, so
// that its first 8 bytes can be loaded at once. The first of them, at the
// end of what has been read, is TOKEN_SENTINEL, which is no white space, so
// that a scan over white space stops there by itself.
constexpr size_t WORD_PADDING = 8;
constexpr unsigned char TOKEN_SENTINEL = '!';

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

// ---- The reader's state and its inline part; nothing else touches them.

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

// Reads the next word into the slot the slow way: across refills, at the
// end of the input, after white space that runs to the end of the buffer.
void token_read_slow(int slot);

// A short number word's value, by its bytes: costs and counts repeat, and
// most words are a handful of bytes. 32 entries in sets of two, picked by
// a hash of the bytes, so that two words that hash alike can both stay.
struct NumberCacheEntry {
    uint64_t bytes;  // the word's first 8 bytes, zeros after its end
    uint32_t len;    // 0: an empty entry
    float value;
};
constexpr int NUMBER_CACHE_BITS = 5;
extern NumberCacheEntry token_number_cache[1 << NUMBER_CACHE_BITS];
// Converts a number word and, when there is an entry for it (a word of at
// most 8 bytes), remembers it there.
float token_number_slow(const char* word, size_t len, uint64_t bytes, NumberCacheEntry* entry);

// White space: space, tab, line feed, vertical tab, form feed, carriage
// return.
struct SpaceTable {
    bool is_space[std::numeric_limits<unsigned char>::max() + 1];
};

constexpr SpaceTable make_space_table()
{
    SpaceTable table = {};
    for (const char* c = " \t\n\v\f\r"; *c != '\0'; c++)
        table.is_space[static_cast<unsigned char>(*c)] = true;
    return table;
}
constexpr SpaceTable TOKEN_SPACES = make_space_table();

inline bool token_is_space(unsigned char c)
{
    return TOKEN_SPACES.is_space[c];
}

inline uint64_t token_load8(const void* bytes)
{
    uint64_t group;
    memcpy(&group, bytes, sizeof group);
    return group;
}

// The bytes below 0x21 in a group of 8, each marked by its high bit: white
// space is among them, and so are the other control bytes. Each byte is
// tested on its own (no carry crosses from one to the next), so every mark
// is exact, whichever end of the group comes first in memory.
inline uint64_t token_low_bytes(uint64_t group)
{
    constexpr uint64_t ONES = ~uint64_t{0} / 0xff;  // 0x0101...01
    constexpr uint64_t HIGH = ONES * 0x80;
    // a byte of 0x21 or more with its high bit clear gets it set by adding
    // 0x5f; one with the high bit set already is no control byte
    return ~(((group & ~HIGH) + ONES * (0x80 - 0x21)) | group) & HIGH;
}

// The index in the group of the first byte in memory that carries a mark.
inline unsigned token_first_mark(uint64_t marks)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(marks)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(marks)) / 8;
}

// Where the word that starts at p ends: the first white space at or after
// p, or nullptr when the word runs to the end of what has been read. The
// padding after the buffer covers the last group.
inline const unsigned char* token_word_end(const unsigned char* p, const unsigned char* limit)
{
    while (p < limit) {
        uint64_t marks = token_low_bytes(token_load8(p));
        if (marks == 0) {
            p += sizeof marks;
            continue;
        }
        const unsigned char* at = p + token_first_mark(marks);
        if (at >= limit)
            return nullptr;
        if (token_is_space(*at))
            return at;
        p = at + 1;  // a control byte that belongs to the word
    }
    return nullptr;
}

// The mask that keeps a group's first len bytes in memory, for len from 0
// to 8.
struct PrefixMasks {
    uint64_t mask[WORD_PADDING + 1];
};

constexpr PrefixMasks make_prefix_masks()
{
    PrefixMasks masks = {};
    for (size_t len = 0; len <= WORD_PADDING; len++) {
        unsigned char bytes[WORD_PADDING] = {};
        for (size_t i = 0; i < len; i++)
            bytes[i] = 0xff;
        masks.mask[len] = std::bit_cast<uint64_t>(bytes);
    }
    return masks;
}
constexpr PrefixMasks PREFIX_MASKS = make_prefix_masks();

// A keyword with its bytes in a group of 8 and zeros after it: a word's
// first 8 bytes, masked to its length, equal the group exactly when the
// word is the keyword.
struct Keyword {
    uint64_t group;
    TokenKind kind;
};

template <size_t N>
constexpr Keyword keyword(const char (&text)[N], TokenKind kind)
{
    static_assert(N - 1 <= WORD_PADDING);
    unsigned char group[WORD_PADDING] = {};
    for (size_t i = 0; i < N - 1; i++)
        group[i] = static_cast<unsigned char>(text[i]);
    return {std::bit_cast<uint64_t>(group), kind};
}

// The five words of the language have five different lengths, so a word's
// length picks the one keyword that it can be: entry len - 1.
constexpr Keyword KEYWORDS[] = {
    keyword("n", TOK_N),       keyword("OP", TOK_OP),       keyword("END", TOK_END),
    keyword("LOOP", TOK_LOOP), keyword("BEGIN", TOK_BEGIN),
};
// one keyword of each length from 1 up: the count is the longest length
constexpr size_t LONGEST_KEYWORD = sizeof KEYWORDS / sizeof KEYWORDS[0];

constexpr bool keywords_by_length()
{
    for (size_t i = 0; i < LONGEST_KEYWORD; i++)
        if ((KEYWORDS[i].group & ~PREFIX_MASKS.mask[i + 1]) != 0 || (KEYWORDS[i].group & ~PREFIX_MASKS.mask[i]) == 0)
            return false;
    return true;
}
static_assert(keywords_by_length());

// Fibonacci hashing: 2^64 divided by the golden ratio spreads a word's
// bytes into the top bits, which pick the cache entry.
constexpr uint64_t NUMBER_HASH_MULTIPLIER = 0x9e3779b97f4a7c15u;

// The slot's kind and, for a number, its value, from its text.
inline void token_classify(TokenSlot* slot)
{
    TokenText word = slot->text;
    uint64_t group = token_load8(word.data);
    // a word is never empty: it has at least the byte that began it
    if (word.len <= LONGEST_KEYWORD) {
        const Keyword& keyword = KEYWORDS[word.len - 1];
        if ((group & PREFIX_MASKS.mask[word.len]) == keyword.group) {
            slot->kind = keyword.kind;
            return;
        }
    }
    slot->kind = TOK_NUMBER;
    if (word.len > sizeof group) {
        slot->value = token_number_slow(word.data, word.len, 0, nullptr);
        return;
    }
    uint64_t bytes = group & PREFIX_MASKS.mask[word.len];
    // two entries a set, the newer first
    NumberCacheEntry* set = &token_number_cache[((bytes * NUMBER_HASH_MULTIPLIER) >> (64 - NUMBER_CACHE_BITS)) & ~1u];
    if (set[0].bytes == bytes && set[0].len == word.len) {
        slot->value = set[0].value;
    } else if (set[1].bytes == bytes && set[1].len == word.len) {
        slot->value = set[1].value;
    } else {
        set[1] = set[0];
        slot->value = token_number_slow(word.data, word.len, bytes, &set[0]);
    }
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
inline void token_read(int slot_index)
{
    TokenReader* r = &token_reader;
    const unsigned char* p = r->pos;
    const unsigned char* limit = r->limit;
    // the byte at the limit is no white space (TOKEN_SENTINEL)
    while (token_is_space(*p))
        p++;
    const unsigned char* end = p < limit ? token_word_end(p, limit) : nullptr;
    if (end == nullptr) {
        r->pos = p;
        token_read_slow(slot_index);
        return;
    }
    token_take_word(&r->slots[slot_index], p, end);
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
        token_read(1 - current);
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
