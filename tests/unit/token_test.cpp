#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "reader/number.h"
#include "reader/token.h"
#include "reader/word.h"

namespace {

struct Token {
    TokenKind kind;
    std::string text;
    float value;
    bool operator==(const Token&) const = default;
};

// Every token of the text, priming first, until end of input, read
// read_size bytes at a time (0 for whole buffers): each looked at, then
// consumed, which must hand out the same kind and value.
std::vector<Token> tokens_read(const std::string& text, size_t read_size)
{
    reader_use_text(text);
    token_set_read_size(read_size);
    token_prime();
    std::vector<Token> tokens;
    for (;;) {
        TokenText word = {"unset", 5};
        float value = -1.0f;
        TokenKind kind = token_peek(&word, &value);
        if (kind == TOK_EOF) {
            EXPECT_EQ(std::string(word.data, word.len), "unset") << "no text at end of input";
            EXPECT_EQ(value, -1.0f) << "no value at end of input";
            EXPECT_EQ(token_next(&value), TOK_EOF);
            EXPECT_EQ(value, -1.0f) << "no value at end of input";
            return tokens;
        }
        tokens.push_back({kind, std::string(word.data, word.len), kind == TOK_NUMBER ? value : 0.0f});
        float consumed = -1.0f;
        EXPECT_EQ(token_next(&consumed), kind);
        if (kind == TOK_NUMBER)
            EXPECT_EQ(std::bit_cast<uint32_t>(consumed), std::bit_cast<uint32_t>(value));
        else
            EXPECT_EQ(consumed, -1.0f) << "a keyword hands out no value";
    }
}

// The same with the test run's read size.
std::vector<Token> tokens_of(const std::string& text)
{
    return tokens_read(text, test_read_size());
}

TEST(Token, ClassifiesKeywordsExactly)
{
    std::vector<Token> want = {
        {TOK_BEGIN, "BEGIN", 0}, {TOK_END, "END", 0},       {TOK_LOOP, "LOOP", 0},
        {TOK_OP, "OP", 0},       {TOK_N, "n", 0},           {TOK_NUMBER, "begin", 0},
        {TOK_NUMBER, "N", 0},    {TOK_NUMBER, "ENDS", 0},   {TOK_NUMBER, "OPS", 0},
        {TOK_NUMBER, "nn", 0},   {TOK_NUMBER, "-2.5", -2.5f},
    };
    EXPECT_EQ(tokens_of("BEGIN END LOOP OP n begin N ENDS OPS nn -2.5"), want);
}

TEST(Token, AnyWhiteSpaceSeparatesWords)
{
    std::vector<Token> want = {{TOK_BEGIN, "BEGIN", 0}, {TOK_OP, "OP", 0}, {TOK_NUMBER, "1", 1},
                               {TOK_END, "END", 0}};
    EXPECT_EQ(tokens_of("BEGIN OP 1 END"), want);
    EXPECT_EQ(tokens_of(" \t\n\r\v\fBEGIN\n\nOP\t1\r\nEND\v\f "), want);
    EXPECT_EQ(tokens_of("BEGIN\nOP\n1\nEND"), want);
}

TEST(Token, EmptyInputIsEndOfInputAtOnce)
{
    EXPECT_TRUE(tokens_of("").empty());
    EXPECT_TRUE(tokens_of(" \n\t ").empty());
}

TEST(Token, WordsOfAnyLengthStayWhole)
{
    std::string longword(100000, '7');
    std::vector<Token> tokens = tokens_of("OP " + longword + " LOOPLOOPLOOPLOOPLOOPLOOP");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].text, longword);
    EXPECT_EQ(tokens[1].kind, TOK_NUMBER);
    EXPECT_EQ(tokens[2].kind, TOK_NUMBER) << "the tail of a long word is not a keyword";
}

TEST(Token, WordsSpanningReadBuffersStayWhole)
{
    std::string text(INPUT_BUFFER_SIZE - 2, ' ');
    text += "BEGIN";
    std::vector<Token> tokens = tokens_of(text);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, TOK_BEGIN);
}

TEST(Token, NulAndNonAsciiBytesBelongToTheWord)
{
    std::string text("END\0 5\xff\xfe", 8);
    std::vector<Token> tokens = tokens_of(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, TOK_NUMBER);
    EXPECT_EQ(tokens[0].text, std::string("END\0", 4));
    EXPECT_EQ(tokens[1].kind, TOK_NUMBER);
    EXPECT_EQ(tokens[1].text, "5\xff\xfe");
    EXPECT_EQ(tokens[1].value, 5.0f);
}

TEST(Token, WordsWithoutANumberAreWorthZero)
{
    std::vector<Token> tokens = tokens_of("7 abc 8 inf 9 .");
    std::vector<float> values;
    for (const Token& t : tokens)
        values.push_back(t.value);
    EXPECT_EQ(values, (std::vector<float>{7, 0, 8, 0, 9, 0}));
}

TEST(Token, PeekLooksWithoutReading)
{
    reader_use_text("BEGIN 42");
    token_prime();
    for (int i = 0; i < 3; i++) {
        TokenText text;
        float value = -1.0f;
        EXPECT_EQ(token_peek(&text, &value), TOK_BEGIN);
        EXPECT_EQ(token_current_kind(), TOK_BEGIN);
        EXPECT_EQ(std::string(text.data, text.len), "BEGIN");
        EXPECT_EQ(value, -1.0f) << "a keyword hands out no value";
    }
    TokenText text;
    float value = -1.0f;
    EXPECT_EQ(token_next(&value), TOK_BEGIN);
    EXPECT_EQ(token_peek(&text, &value), TOK_NUMBER);
    EXPECT_EQ(value, 42.0f);
    EXPECT_EQ(token_next(&value), TOK_NUMBER);
    EXPECT_EQ(token_current_kind(), TOK_EOF);
    EXPECT_EQ(token_peek(&text, &value), TOK_EOF) << "the end was found while consuming 42";
    EXPECT_EQ(token_next(&value), TOK_EOF);
    EXPECT_EQ(token_peek(&text, &value), TOK_EOF) << "end of input is sticky";
}

// What the reader must make of a word, decided without it: its keyword,
// or a number worth what number_scan reads from its start, else 0.
Token decided(const std::string& word)
{
    uint64_t group = 0;
    memcpy(&group, word.data(), word.size() < sizeof group ? word.size() : sizeof group);
    TokenKind kind = word.size() <= sizeof group ? word_keyword(word_group_from(group), word.size()) : TOK_NUMBER;
    float value = 0.0f;
    if (kind == TOK_NUMBER)
        number_scan(word.data(), word.size(), &value);
    return {kind, word, value};
}

// Each of the reader's paths sets every field of the slot it fills: a word
// that follows numbers of other values takes nothing of theirs. The words go the common way (short, ending at white space), the
// general one (a control byte in the word, a word that reaches the end of
// what was read) and the long one (more than 7 bytes, in the buffer or
// gathered across refills, as the small-reads run makes them).
TEST(Token, EveryPathSetsEveryField)
{
    const std::string words[] = {
        "abc", "x", "END", "7", "a\x01b", std::string("a\0b", 3), "abcdefg", "abcdefgh", "abcdefghij",
        "LOOPLOOPLOOP", "12345678", "3.25e1xyzw", std::string(300, 'q'), std::string(40, '9'),
    };
    for (const std::string& word : words)
        for (const char* end : {" ", ""}) {
            // the word twice, the first after a number of another value,
            // the second after itself
            std::string text = "5 9 " + word + " " + word + end;
            std::vector<Token> want = {{TOK_NUMBER, "5", 5}, {TOK_NUMBER, "9", 9}, decided(word), decided(word)};
            EXPECT_EQ(tokens_of(text), want) << "the word " << word;
        }
}

// The words of a text, split at white space and decided one by one: what
// the reader must find, however it scans.
std::vector<Token> words_split(const std::string& text)
{
    std::vector<Token> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && word_is_space(static_cast<unsigned char>(text[at])))
            at++;
        size_t end = at;
        while (end < text.size() && !word_is_space(static_cast<unsigned char>(text[end])))
            end++;
        if (end > at)
            words.push_back(decided(text.substr(at, end - at)));
        at = end;
    }
    return words;
}

// Words of every length up to past the common ones (1 to 9 bytes, and one
// longer than a look-ahead), keywords, numbers, control and high bytes,
// apart by gaps of one byte and of many, of each kind of white space.
// Shifted a byte at a time and read with refills of several sizes, by both
// scans, they put a word's start and end, and a gap, at every place of a
// 16-byte vector, of the 64-byte look-ahead and of a refill, and a word at
// the very end of the input, with white space after it and without.
TEST(Token, BothScansFindEveryWordWhereverItLies)
{
    const std::string words[] = {
        "n", "OP", "7", "END", "LOOP", "2.5", "BEGIN", "abcdef", "1234567", "12345678", "123456789",
        "a\x01\x7f", "\xff\xfe", std::string(70, '9'), "/", ":", "0", "9", "x",
    };
    const std::string gaps[] = {" ", "\n", "\t\t", " \r\n\v\f ", std::string(20, ' ')};
    std::string body;
    for (int round = 0; round < 3; round++)
        for (size_t i = 0; i < sizeof words / sizeof words[0]; i++)
            body += words[i] + gaps[(i + round) % (sizeof gaps / sizeof gaps[0])];
    // the scans and the reads stay as the run chose them afterwards
    const bool plain_before = test_plain_scan();
    for (bool plain : {false, true}) {
        token_set_plain_scan(plain);
        for (size_t read_size : {0, 1, 5, 16, 63, 64, 65})
            for (size_t shift = 0; shift < 70; shift++)
                for (const char* end : {"", " ", "  \n"}) {
                    std::string text = std::string(shift, ' ') + body + "LOOP" + end;
                    ASSERT_EQ(tokens_read(text, read_size), words_split(text))
                        << (plain ? "plain" : "vector") << " scan, reads of " << read_size << ", shifted by "
                        << shift << ", end " << std::string(end).size();
                }
    }
    token_set_plain_scan(plain_before);
}

// The vector scan looks ahead once for a run of words, not once for each:
// a look-ahead holds every short word that ends inside it, so at most the
// last word's bytes and the white space after it are scanned again.
TEST(Token, TheVectorScanLooksAheadOnceForManyWords)
{
    if (!PLAT_VECTORS || test_plain_scan())
        GTEST_SKIP() << "no vector scan in this run";
    const size_t words = 40000;
    std::string text;
    for (size_t i = 0; i < words / 2; i++)
        text += "OP 1 ";
    // each look-ahead moves the reader on by all but the word that it cuts
    const size_t progress = WORD_SCAN_BYTES - (WORD_CACHE_WORD + 1);
    ASSERT_EQ(tokens_read(text, 0).size(), words);
    EXPECT_LE(token_look_aheads(), text.size() / progress + 1);
    // a long word takes a look-ahead of its own (and one that finds it too
    // long), which then holds the short words after it
    const size_t rounds = 4000;
    text.clear();
    for (size_t i = 0; i < rounds; i++)
        text += "123456789 OP 1 ";
    const size_t per_long_word = 2;
    ASSERT_EQ(tokens_read(text, 0).size(), 3 * rounds);
    EXPECT_LE(token_look_aheads(), per_long_word * rounds + text.size() / progress + 1);
}

// The word cache tells apart any two words that differ in one bit of one
// byte, at every length it keeps: the second word is read after the first
// has filled the cache, and must not be taken for it.
TEST(Token, WordsOneBitApartAreNeverTakenForEachOther)
{
    const std::string base = "1234567";
    for (size_t len = 1; len <= WORD_CACHE_WORD; len++)
        for (size_t at = 0; at < len; at++)
            for (int bit = 0; bit < 8; bit++) {
                std::string word = base.substr(0, len);
                std::string other = word;
                other[at] = static_cast<char>(other[at] ^ (1 << bit));
                if (word_is_space(static_cast<unsigned char>(other[at])))
                    continue;
                std::vector<Token> want = {decided(word), decided(other), decided(word)};
                EXPECT_EQ(tokens_of(word + " " + other + " " + word), want) << "bit " << bit << " of byte " << at;
            }
}

}  // namespace
