// The word scan: pure functions over the input's bytes, 8 at a time, which
// find where words end and tell a keyword from any other word. Nothing here
// keeps state; the token reader (token.cpp) is its one user, and its tests
// run every function on both byte orders.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/bound.h"
#include "common/types.h"
#include "platform/vector.h"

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

// The same white space as one byte and a run, for the vector scan: the
// space, and the five from tab to carriage return.
constexpr PlatByteSet WORD_SPACE_SET = {' ', '\t', '\r' - '\t' + 1};

constexpr bool space_set_is_the_table()
{
    for (unsigned c = 0; c < sizeof WORD_SPACES.is_space; c++) {
        bool in_set = c == WORD_SPACE_SET.one || c - WORD_SPACE_SET.first < WORD_SPACE_SET.count;
        if (in_set != WORD_SPACES.is_space[c])
            return false;
    }
    return true;
}
static_assert(space_set_is_the_table());

// The white space among the WORD_SCAN_BYTES bytes from p on: bit k set
// where p[k] is white space. Vector compares where the machine has them
// (platform/vector.h); the plain loop gives the same bits elsewhere.
constexpr size_t WORD_SCAN_BYTES = PLAT_MATCH_BYTES;
inline uint64_t word_space_bits(const unsigned char* p)
{
    return plat_match(p, WORD_SPACE_SET);
}

// A group: 8 bytes of the input as one number whose lowest byte is the
// first in memory, on every machine, so that the scan, the masks and the
// keywords below know one byte order. A big-endian machine swaps the bytes
// that it loads (one instruction); the tests run the swap on any machine.
constexpr uint64_t word_byte_swapped(uint64_t x)
{
    x = ((x & 0x00ff00ff00ff00ffu) << 8) | ((x >> 8) & 0x00ff00ff00ff00ffu);
    x = ((x & 0x0000ffff0000ffffu) << 16) | ((x >> 16) & 0x0000ffff0000ffffu);
    return (x << 32) | (x >> 32);
}

// The group of 8 bytes that a machine of that byte order loaded as `loaded`.
template <std::endian ORDER = std::endian::native>
constexpr uint64_t word_group_from(uint64_t loaded)
{
    static_assert(ORDER == std::endian::little || ORDER == std::endian::big);
    if constexpr (ORDER == std::endian::little)
        return loaded;
    else
        return word_byte_swapped(loaded);
}

inline uint64_t word_load8(const void* bytes)
{
    uint64_t loaded;
    memcpy(&loaded, bytes, sizeof loaded);
    return word_group_from(loaded);
}

// The first byte below 0x21 in a group (white space is among them, and so
// are the other control bytes), marked by its high bit:
//
//     (each byte - 0x21) & (each byte's high bit clear) & 0x80 in each byte
//
// A byte below 0x21 borrows, and its high bit comes out set; a byte from
// 0x21 to 0x7f does not; a byte of 0x80 or more is left out. The borrow of
// a marked byte runs on into the bytes above it, later in memory, which may
// then carry false marks: the lowest mark, the first in memory, is exact,
// and it is the only one that is ever read.
inline uint64_t word_low_bytes(uint64_t group)
{
    constexpr uint64_t ONES = ~uint64_t{0} / 0xff;  // 0x0101...01
    constexpr uint64_t HIGH = ONES * 0x80;
    return (group - ONES * 0x21) & ~group & HIGH;
}

// The index in the group of the first byte that carries a mark.
inline unsigned word_first_mark(uint64_t marks)
{
    return static_cast<unsigned>(std::countr_zero(marks)) / 8;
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

// The mask that keeps a group's first len bytes, for len from 0 to 8.
struct PrefixMasks {
    uint64_t mask[WORD_PADDING + 1];
};

constexpr PrefixMasks make_prefix_masks()
{
    PrefixMasks masks = {};
    for (size_t len = 0; len <= WORD_PADDING; len++)
        masks.mask[len] = len == WORD_PADDING ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
    return masks;
}
constexpr PrefixMasks PREFIX_MASKS = make_prefix_masks();

// A keyword with its bytes in a group of 8 and zeros after it: a word's
// first 8 bytes, masked to its length, equal the group exactly when the
// word is the keyword.
struct Keyword {
    uint64_t group;
    size_t len;
    TokenKind kind;
};

template <size_t N>
constexpr Keyword keyword(const char (&text)[N], TokenKind kind)
{
    static_assert(N - 1 <= WORD_PADDING);
    uint64_t group = 0;
    for (size_t i = 0; i < N - 1; i++)
        group |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return {group, N - 1, kind};
}

// The five words of the language have five different lengths, so a word's
// length picks the one keyword that it can be: entry len - 1.
constexpr Keyword KEYWORDS[] = {
    keyword("n", TOK_N),       keyword("OP", TOK_OP),       keyword("END", TOK_END),
    keyword("LOOP", TOK_LOOP), keyword("BEGIN", TOK_BEGIN),
};
constexpr size_t KEYWORD_COUNT = sizeof KEYWORDS / sizeof KEYWORDS[0];

constexpr size_t longest_keyword()
{
    size_t longest = 0;
    for (const Keyword& keyword : KEYWORDS)
        longest = keyword.len > longest ? keyword.len : longest;
    return longest;
}
constexpr size_t LONGEST_KEYWORD = longest_keyword();

// Entry len - 1 is the keyword of length len, for every length up to the
// longest.
constexpr bool keywords_by_length()
{
    for (size_t i = 0; i < KEYWORD_COUNT; i++)
        if (KEYWORDS[i].len != i + 1)
            return false;
    return LONGEST_KEYWORD == KEYWORD_COUNT;
}
static_assert(keywords_by_length());

// What a word of each length up to WORD_PADDING - 1 is checked by: the
// mask that keeps its bytes of a group, and the one keyword of that length
// as a group that the masked bytes equal only when the word is the keyword.
// A length that no keyword has gets a group of white space, which no
// word's bytes make. One entry holds both, so that one index finds them.
struct ShortWord {
    uint64_t mask;
    uint64_t keyword_group;
    TokenKind keyword_kind;
};
struct ShortWords {
    ShortWord of_length[WORD_PADDING];
};

constexpr ShortWords make_short_words()
{
    constexpr unsigned char SPACE = ' ';
    constexpr uint64_t SPACES = ~uint64_t{0} / 0xff * SPACE;
    static_assert(WORD_SPACES.is_space[SPACE]);
    ShortWords table = {};
    for (size_t len = 0; len < WORD_PADDING; len++) {
        bool has_keyword = len >= 1 && len <= LONGEST_KEYWORD;
        table.of_length[len] = {PREFIX_MASKS.mask[len], has_keyword ? KEYWORDS[len - 1].group : SPACES,
                                has_keyword ? KEYWORDS[len - 1].kind : TOK_NUMBER};
    }
    return table;
}
constexpr ShortWords SHORT_WORDS = make_short_words();

// The keyword that a word is, or TOK_NUMBER for any other word: from its
// length, which is never 0, and its first 8 bytes as loaded, whatever
// follows it among them.
inline TokenKind word_keyword(uint64_t group, size_t len)
{
    BOUND_CHECK(len > 0);
    if (len > LONGEST_KEYWORD)
        return TOK_NUMBER;
    const Keyword& keyword = KEYWORDS[len - 1];
    return (group & PREFIX_MASKS.mask[len]) == keyword.group ? keyword.kind : TOK_NUMBER;
}

