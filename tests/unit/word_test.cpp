// The word scan on every byte it can meet, in both byte orders: a group
// is tested as this machine loads it and byte-swapped, as the other order
// would load the same memory.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "reader/token.h"
#include "reader/word.h"
#include "reader/word_cache.h"

namespace {

constexpr unsigned GROUP = 8;

uint64_t byte_swapped(uint64_t group)
{
    uint64_t swapped = 0;
    for (unsigned i = 0; i < GROUP; i++)
        swapped |= ((group >> (8 * i)) & 0xff) << (8 * (GROUP - 1 - i));
    return swapped;
}

// The group that memory holding these bytes gives when loaded in that order.
uint64_t loaded(const unsigned char (&bytes)[GROUP], std::endian order)
{
    uint64_t little = 0;
    for (unsigned i = 0; i < GROUP; i++)
        little |= uint64_t{bytes[i]} << (8 * i);
    return order == std::endian::little ? little : byte_swapped(little);
}

// The group of the bytes, as a machine of that order makes it from its load.
uint64_t group_of(const unsigned char (&bytes)[GROUP], std::endian order)
{
    uint64_t load = loaded(bytes, order);
    return order == std::endian::little ? word_group_from<std::endian::little>(load)
                                        : word_group_from<std::endian::big>(load);
}

// The index of the first byte below 0x21, GROUP for none: what the scan
// must find.
unsigned first_low(const unsigned char (&bytes)[GROUP])
{
    unsigned i = 0;
    while (i < GROUP && bytes[i] >= 0x21)
        i++;
    return i;
}

constexpr std::endian ORDERS[] = {std::endian::little, std::endian::big};

TEST(WordScan, AGroupIsTheSameOnBothOrders)
{
    const unsigned char bytes[GROUP] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(group_of(bytes, std::endian::little), 0x0807060504030201u);
    EXPECT_EQ(group_of(bytes, std::endian::big), 0x0807060504030201u);
    EXPECT_EQ(word_byte_swapped(0x0102030405060708u), 0x0807060504030201u);
    EXPECT_EQ(word_load8(bytes), 0x0807060504030201u) << "on this machine";
}

// Every pair of byte values side by side, at every place in the group, the
// rest of it filled with a byte of each class: a borrow between neighbours
// that reached the first mark would show in one of them.
TEST(WordScan, TheFirstMarkIsTheFirstByteBelow0x21)
{
    const unsigned char fillers[] = {'x', 0x00, 0x20, 0x21, 0x7f, 0x80, 0xa0, 0xff};
    for (std::endian order : ORDERS)
        for (unsigned char filler : fillers)
            for (unsigned at = 0; at + 1 < GROUP; at++)
                for (unsigned a = 0; a < 256; a++)
                    for (unsigned b = 0; b < 256; b++) {
                        unsigned char bytes[GROUP];
                        memset(bytes, filler, sizeof bytes);
                        bytes[at] = static_cast<unsigned char>(a);
                        bytes[at + 1] = static_cast<unsigned char>(b);
                        uint64_t marks = word_low_bytes(group_of(bytes, order));
                        unsigned want = first_low(bytes);
                        ASSERT_EQ(marks == 0 ? GROUP : word_first_mark(marks), want)
                            << "bytes " << a << ", " << b << " at " << at << ", filler " << int(filler);
                        // only the high bit of a byte carries a mark
                        ASSERT_EQ(marks & ~(~uint64_t{0} / 0xff * 0x80), 0u);
                    }
}

// A buffer padded as the reader pads it.
struct Padded {
    unsigned char bytes[64 + WORD_PADDING];
    size_t len;
};

Padded padded(const std::string& text, unsigned char pad)
{
    Padded p = {};
    memcpy(p.bytes, text.data(), text.size());
    memset(p.bytes + text.size(), pad, WORD_PADDING);
    p.len = text.size();
    return p;
}

// The reference: byte by byte.
const unsigned char* end_by_bytes(const unsigned char* p, const unsigned char* limit)
{
    for (; p < limit; p++)
        if (word_is_space(*p))
            return p;
    return nullptr;
}

// Words whose white space or control bytes fall at every place of a group,
// with padding of white space and of other bytes after the limit.
TEST(WordScan, WordEndIsTheFirstWhiteSpaceBeforeTheLimit)
{
    const char separators[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    const char others[] = {'a', '\0', '\x01', '\x1f', '!', '\x7f', '\x80', '\xff'};
    for (unsigned char pad : {static_cast<unsigned char>(' '), static_cast<unsigned char>('!')})
        for (size_t len = 0; len < 40; len++)
            for (char other : others)
                for (char separator : separators) {
                    std::string text(len, 'w');
                    for (size_t i = 1; i < len; i += 3)
                        text[i] = other;
                    for (std::string t : {text, text + separator + "tail"}) {
                        Padded p = padded(t, pad);
                        ASSERT_EQ(word_end(p.bytes, p.bytes + p.len), end_by_bytes(p.bytes, p.bytes + p.len))
                            << "length " << len << ", other byte " << int(other);
                    }
                }
}

// The look-ahead's bits of white space, by vectors where the machine has
// them and by the plain loop, are the table's: every byte at every place of
// the bytes looked at (so at every place of each 16-byte vector), among
// neighbours of three kinds, from any alignment.
TEST(WordScan, SpaceBitsAreTheTablesForEveryByteAnywhere)
{
    constexpr size_t ALIGNMENTS = 16;
    unsigned char buffer[WORD_SCAN_BYTES + ALIGNMENTS];
    for (size_t offset : {size_t{0}, size_t{1}, size_t{7}, ALIGNMENTS - 1})
        for (unsigned neighbour : {unsigned{' '}, unsigned{'a'}, 0xffu})
            for (size_t at = 0; at < WORD_SCAN_BYTES; at++)
                for (unsigned c = 0; c <= 0xff; c++) {
                    unsigned char* bytes = buffer + offset;
                    memset(buffer, static_cast<int>(neighbour), sizeof buffer);
                    bytes[at] = static_cast<unsigned char>(c);
                    uint64_t want = 0;
                    for (size_t k = 0; k < WORD_SCAN_BYTES; k++)
                        want |= uint64_t{word_is_space(bytes[k])} << k;
                    ASSERT_EQ(word_space_bits(bytes), want) << "byte " << c << " at " << at << ", offset " << offset;
                    ASSERT_EQ(plat_match_plain(bytes, WORD_SPACE_SET), want) << "byte " << c << " at " << at;
                }
}

TEST(WordScan, KeywordsOnlyWhole)
{
    struct Case {
        const char* word;
        TokenKind kind;
    };
    const Case cases[] = {
        {"n", TOK_N},          {"OP", TOK_OP},          {"END", TOK_END},       {"LOOP", TOK_LOOP},
        {"BEGIN", TOK_BEGIN},  {"N", TOK_NUMBER},       {"op", TOK_NUMBER},     {"ENDS", TOK_NUMBER},
        {"LOO", TOK_NUMBER},   {"BEGINS", TOK_NUMBER},  {"BEGIN\x01", TOK_NUMBER}, {"x", TOK_NUMBER},
        {"nOP", TOK_NUMBER},   {"EN", TOK_NUMBER},
    };
    for (const Case& c : cases) {
        // whatever follows the word among its first 8 bytes is not looked at
        for (char after : {'\0', ' ', 'P', 'D'}) {
            unsigned char bytes[GROUP];
            memset(bytes, after, sizeof bytes);
            size_t len = strlen(c.word);
            memcpy(bytes, c.word, len);
            EXPECT_EQ(word_keyword(word_load8(bytes), len), c.kind) << c.word;
        }
    }
}

// A word's bytes as the reader hands them to the cache: its first 8, zeros
// after its end.
uint64_t cache_key(const std::string& word)
{
    unsigned char bytes[sizeof(uint64_t)] = {};
    memcpy(bytes, word.data(), word.size());
    return word_cache_key(word_load8(bytes), word.size());
}

const WordCacheEntry* cached(WordCache* cache, const std::string& word)
{
    return word_cached(cache, word.data(), cache_key(word));
}

// Every set lies whole in the table, whatever the bytes.
TEST(WordCache, EverySetLiesInTheTable)
{
    WordCache cache = {};
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; i++) {
        uint64_t bytes = i < 1000 ? cache_key(std::to_string(i)) : random();
        ptrdiff_t at = word_cache_set(&cache, bytes) - cache.entries;
        ASSERT_GE(at, 0);
        ASSERT_LE(at + 2, static_cast<ptrdiff_t>(WORD_CACHE_SIZE)) << "bytes " << bytes;
        ASSERT_EQ(at % 2, 0) << "bytes " << bytes;
    }
}

// Three words that fall in one set: the first two stay side by side, the
// third pushes out the older, and every kind and value is the word's own.
TEST(WordCache, WordsThatHashAlikeKeepTheirOwnValues)
{
    WordCache cache = {};
    std::vector<std::string> alike;
    const WordCacheEntry* set = word_cache_set(&cache, cache_key("1"));
    for (int i = 2; alike.size() < 3; i++)
        if (word_cache_set(&cache, cache_key(std::to_string(i))) == set)
            alike.push_back(std::to_string(i));
    alike.insert(alike.begin(), "1");
    for (int round = 0; round < 2; round++)
        for (const std::string& word : alike)
            for (int again = 0; again < 2; again++)
                EXPECT_EQ(cached(&cache, word)->value, std::stof(word)) << word;
    // the last two in the set, the newer first
    EXPECT_EQ(set[0].key, cache_key(alike[3]));
    EXPECT_EQ(set[1].key, cache_key(alike[2]));
    // a word and a longer one with the same first bytes (zeros are bytes
    // too) are two words
    EXPECT_EQ(cached(&cache, std::string("7\0", 2))->value, 7.0f);
    EXPECT_NE(cache_key(std::string("7\0", 2)), cache_key("7"));
    EXPECT_EQ(cached(&cache, "7")->value, 7.0f);
    EXPECT_EQ(cached(&cache, "abc")->value, 0.0f) << "a word without a number is worth 0";
    EXPECT_EQ(cached(&cache, "abc")->kind, TOK_NUMBER);
}

// Keywords come through the cache as their kinds, also when numbers of the
// same length share their set.
TEST(WordCache, KeywordsAreTheirKinds)
{
    WordCache cache = {};
    const std::pair<const char*, TokenKind> words[] = {
        {"BEGIN", TOK_BEGIN}, {"END", TOK_END}, {"LOOP", TOK_LOOP}, {"OP", TOK_OP}, {"n", TOK_N}, {"N", TOK_NUMBER},
        {"ENDS", TOK_NUMBER}, {"12", TOK_NUMBER},
    };
    for (int round = 0; round < 3; round++)
        for (const auto& [word, kind] : words) {
            EXPECT_EQ(cached(&cache, word)->kind, kind) << word;
            for (int i = 0; i < 100; i++)
                cached(&cache, std::to_string(i));
        }
}

}  // namespace
