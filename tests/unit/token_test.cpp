#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "reader/token.h"

namespace {

struct Token {
    TokenKind kind;
    std::string text;
    float value;
    bool operator==(const Token&) const = default;
};

// Every token of the text, priming first, until end of input.
std::vector<Token> tokens_of(const std::string& text)
{
    reader_use_text(text);
    token_prime();
    std::vector<Token> tokens;
    for (;;) {
        TokenText word = {"unset", 5};
        float value = -1.0f;
        TokenKind kind = token_next(&word, &value);
        if (kind == TOK_EOF) {
            EXPECT_EQ(std::string(word.data, word.len), "unset") << "no text at end of input";
            EXPECT_EQ(value, -1.0f) << "no value at end of input";
            return tokens;
        }
        tokens.push_back({kind, std::string(word.data, word.len), kind == TOK_NUMBER ? value : 0.0f});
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
    EXPECT_EQ(token_next(&text, &value), TOK_BEGIN);
    EXPECT_EQ(token_peek(&text, &value), TOK_NUMBER);
    EXPECT_EQ(value, 42.0f);
    EXPECT_EQ(token_next(&text, &value), TOK_NUMBER);
    EXPECT_EQ(token_current_kind(), TOK_EOF);
    EXPECT_EQ(token_peek(&text, &value), TOK_EOF) << "the end was found while consuming 42";
    EXPECT_EQ(token_next(&text, &value), TOK_EOF);
    EXPECT_EQ(token_peek(&text, &value), TOK_EOF) << "end of input is sticky";
}

}  // namespace
