// The word scan: pure functions over the input's bytes, 8 at a time, which
// find where words end and tell a keyword from any other word. Nothing here
// keeps state; the token reader (token.cpp) is its one user, and its tests
// run every function on both byte orders.
#pragma once

#include "common/inline.h"
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/types.h"

// Every word's text is followed by at least WORD_PADDING readable bytes, so
// that its first 8 bytes can be loaded at once.
constexpr size_t WORD_PADDING = 8;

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
constexpr SpaceTable WORD_SPACES = make_space_table();

inline bool word_is_space(unsigned char c)
{
    return WORD_SPACES.is_space[c];
}

inline uint64_t word_load8(const void* bytes)
{
    uint64_t group;
    memcpy(&group, bytes, sizeof group);
    return group;
}

// The bytes below 0x21 in a group of 8, each marked by its high bit: white
// space is among them, and so are the other control bytes. Each byte is
// tested on its own (no carry crosses from one to the next), so every mark
// is exact, whichever end of the group comes first in memory.
inline uint64_t word_low_bytes(uint64_t group)
{
    constexpr uint64_t ONES = ~uint64_t{0} / 0xff;  // 0x0101...01
    constexpr uint64_t HIGH = ONES * 0x80;
    // a byte of 0x21 or more with its high bit clear gets it set by adding
    // 0x5f; one with the high bit set already is no control byte
    return ~(((group & ~HIGH) + ONES * (0x80 - 0x21)) | group) & HIGH;
}

// The index in the group of the first byte in memory that carries a mark,
// for a group loaded in that byte order: the first byte in memory is the
// low byte of a little-endian group and the high byte of a big-endian one.
// The tests run both orders on any machine.
template <std::endian ORDER = std::endian::native>
inline unsigned word_first_mark(uint64_t marks)
{
    static_assert(ORDER == std::endian::little || ORDER == std::endian::big);
    if constexpr (ORDER == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(marks)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(marks)) / 8;
}

// Where the word that starts at p ends: the first white space at or after
// p, or nullptr when the word runs to the end of what has been read. The
// padding after the buffer covers the last group.
inline const unsigned char* word_end(const unsigned char* p, const unsigned char* limit)
{
    while (p < limit) {
        uint64_t marks = word_low_bytes(word_load8(p));
        if (marks == 0) {
            p += sizeof marks;
            continue;
        }
        const unsigned char* at = p + word_first_mark(marks);
        if (at >= limit)
            return nullptr;
        if (word_is_space(*at))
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

// The keyword that a word is, or TOK_NUMBER for any other word: from its
// length, which is never 0, and its first 8 bytes as loaded, whatever
// follows it among them.
inline TokenKind word_keyword(uint64_t group, size_t len)
{
    assert(len > 0);
    if (len > LONGEST_KEYWORD)
        return TOK_NUMBER;
    const Keyword& keyword = KEYWORDS[len - 1];
    return (group & PREFIX_MASKS.mask[len]) == keyword.group ? keyword.kind : TOK_NUMBER;
}

