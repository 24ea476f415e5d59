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

// Every token of the text, priming first, until end of input: each looked
// at, then consumed, which must hand out the same kind and value.
std::vector<Token> tokens_of(const std::string& text)
{
    reader_use_text(text);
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
