#include "reader/token.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "common/memory.h"
#include "common/wait.h"
#include "reader/number.h"

// A slot's text: grown to hold the longest word read into it.
struct TextBuffer {
    char* data;
    size_t len;
    size_t cap;
};

// Two token slots, filled alternately; `current` holds the current token.
static TokenKind kinds[2] = {TOK_N, TOK_N};
static float values[2];
static TextBuffer texts[2];
static int current = 1;

static int input_fd = 0;
static unsigned char input[INPUT_BUFFER_SIZE];
static size_t input_pos;
static size_t input_len;
static bool input_ended;

static char empty_text[1];

static bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads whatever has arrived, up to a full buffer. Waits only when nothing
// has, also on a descriptor that the parent left non-blocking (its flags are
// shared, so they stay as they are). False at end of input or when reading
// fails; the end is sticky.
static bool refill()
{
    while (!input_ended) {
        ssize_t n = read(input_fd, input, sizeof input);
        if (n > 0) {
            input_pos = 0;
            input_len = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && fd_wait(input_fd, POLLIN))
            continue;
        input_ended = true;
    }
    return false;
}

static void text_grow(TextBuffer* text)
{
    size_t cap = text->cap != 0 ? text->cap * 2 : 32;
    text->data = static_cast<char*>(mem_resize(text->data, cap));
    text->cap = cap;
}

// Reads the next white-space-separated word into the text. False when no
// word is left. Reading stops at the white space after the word, so nothing
// beyond it is waited for.
static bool read_word(TextBuffer* text)
{
    for (;;) {
        while (input_pos < input_len && is_space(input[input_pos]))
            input_pos++;
        if (input_pos < input_len)
            break;
        if (!refill())
            return false;
    }
    size_t len = 0;
    for (;;) {
        while (input_pos < input_len && !is_space(input[input_pos])) {
            if (len + 1 >= text->cap)  // room for the terminating zero too
                text_grow(text);
            text->data[len++] = static_cast<char>(input[input_pos++]);
        }
        if (input_pos < input_len || !refill())
            break;
    }
    text->data[len] = '\0';
    text->len = len;
    return true;
}

struct Keyword {
    const char* text;
    size_t len;
    TokenKind kind;
};

// The five words of the language have five different lengths, so a word's
// length picks the one keyword that it can be: entry len - 1.
#define KEYWORD(text, kind) {text, sizeof text - 1, kind}
constexpr Keyword KEYWORDS[] = {
    KEYWORD("n", TOK_N),      KEYWORD("OP", TOK_OP),       KEYWORD("END", TOK_END),
    KEYWORD("LOOP", TOK_LOOP), KEYWORD("BEGIN", TOK_BEGIN),
};
#undef KEYWORD
constexpr size_t KEYWORD_COUNT = sizeof KEYWORDS / sizeof KEYWORDS[0];

constexpr bool keywords_by_length()
{
    for (size_t i = 0; i < KEYWORD_COUNT; i++)
        if (KEYWORDS[i].len != i + 1)
            return false;
    return true;
}
static_assert(keywords_by_length());

static TokenKind classify(const char* word, size_t len)
{
    if (len - 1 < KEYWORD_COUNT && memcmp(word, KEYWORDS[len - 1].text, len) == 0)
        return KEYWORDS[len - 1].kind;
    return TOK_NUMBER;
}

static void read_slot(int slot)
{
    if (!read_word(&texts[slot])) {
        kinds[slot] = TOK_EOF;
        return;
    }
    kinds[slot] = classify(texts[slot].data, texts[slot].len);
    if (kinds[slot] == TOK_NUMBER) {
        // a word that holds no number at its start is worth 0
        float value = 0.0f;
        number_scan(texts[slot].data, texts[slot].len, &value);
        values[slot] = value;
    }
}

TokenKind token_fetch(int advance, TokenText* text_out, float* value_out)
{
    int slot = current;
    if (kinds[slot] == TOK_EOF)
        return TOK_EOF;
    if (advance)
        read_slot(1 - slot);
    text_out->data = texts[slot].data != nullptr ? texts[slot].data : empty_text;
    text_out->len = texts[slot].len;
    if (kinds[slot] == TOK_NUMBER)
        *value_out = values[slot];
    if (advance)
        current = 1 - slot;
    return kinds[slot];
}

TokenKind token_next(TokenText* text_out, float* value_out)
{
    return token_fetch(1, text_out, value_out);
}

TokenKind token_peek(TokenText* text_out, float* value_out)
{
    return token_fetch(0, text_out, value_out);
}

void token_prime()
{
    TokenText text;
    float value;
    token_next(&text, &value);
}

void token_release()
{
    for (TextBuffer& text : texts) {
        mem_free(text.data);
        text = TextBuffer{};
    }
}

void token_reset(int fd)
{
    token_release();
    kinds[0] = kinds[1] = TOK_N;
    values[0] = values[1] = 0.0f;
    current = 1;
    input_fd = fd;
    input_pos = input_len = 0;
    input_ended = false;
}
