// The word scan on every byte it can meet, in both byte orders: a group
// is tested as this machine loads it and byte-swapped, as the other order
// would load the same memory.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "reader/word.h"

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

unsigned first_mark(uint64_t marks, std::endian order)
{
    return order == std::endian::little ? word_first_mark<std::endian::little>(marks)
                                        : word_first_mark<std::endian::big>(marks);
}

constexpr std::endian ORDERS[] = {std::endian::little, std::endian::big};

// Every pair of byte values side by side, at every place in the group, the
// rest of it filled with a byte of each class: a carry or borrow between
// neighbours would show in one of them.
TEST(WordScan, LowBytesMarksExactlyTheBytesBelow0x21)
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
                        unsigned char want[GROUP];
                        for (unsigned i = 0; i < GROUP; i++)
                            want[i] = bytes[i] < 0x21 ? 0x80 : 0x00;
                        ASSERT_EQ(word_low_bytes(loaded(bytes, order)), loaded(want, order))
                            << "bytes " << a << ", " << b << " at " << at << ", filler " << int(filler);
                    }
}

// Every set of marked bytes, in both orders.
TEST(WordScan, FirstMarkIsTheFirstMarkedByteInMemory)
{
    for (std::endian order : ORDERS)
        for (unsigned set = 1; set < 256; set++) {
            unsigned char bytes[GROUP];
            for (unsigned i = 0; i < GROUP; i++)
                bytes[i] = (set >> i) & 1 ? 0x80 : 0x00;
            unsigned first = static_cast<unsigned>(std::countr_zero(set));
            ASSERT_EQ(first_mark(loaded(bytes, order), order), first) << "marks " << set;
        }
}

TEST(WordScan, TheNativeOrderIsTheMachines)
{
    const unsigned char bytes[GROUP] = {'a', 'b', ' ', 'c', 'd', 'e', 'f', 'g'};
    EXPECT_EQ(word_first_mark(word_low_bytes(word_load8(bytes))), 2u);
    EXPECT_EQ(word_load8(bytes), loaded(bytes, std::endian::native));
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

}  // namespace
