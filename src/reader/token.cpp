// A slot's text is a view: where the word lies whole in the input buffer,
// the slot points into it; only a word that straddles a refill is copied,
// into the slot's own buffer. Before a refill overwrites the buffer, the
// other slot's word (the token that the parser still holds) is copied out
// too, so that a text stays valid as long as the interface promises.
#include "reader/token.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/memory.h"
#include "common/platform.h"
#include "reader/number.h"

// A slot's own text: grown to hold the longest word copied into it.
struct TextBuffer {
    char* data;
    size_t cap;
};

// Two token slots, filled alternately; `current` holds the current token.
static TokenKind kinds[2] = {TOK_N, TOK_N};
static float values[2];
static TokenText texts[2] = {{"", 0}, {"", 0}};
static TextBuffer owned[2];
// Whether the slot's text lies in its own buffer rather than in the input
// buffer, where the next refill overwrites it.
static bool text_owned[2] = {true, true};
// Where each slot's word ends in the input as a whole: past the word and
// the one white-space byte that ended it.
static uint64_t word_ends[2];
static int current = 1;

static int input_fd = 0;
// Every word's text is followed by at least WORD_PADDING readable bytes, so
// that its first 8 bytes can be loaded at once.
constexpr size_t WORD_PADDING = 8;
static unsigned char input[INPUT_BUFFER_SIZE + WORD_PADDING];
static size_t input_pos;
static size_t input_len;
static uint64_t input_base;  // bytes read before the buffer's first
static bool input_ended;
// How much one read asks for: a whole buffer, except in tests.
static size_t read_size = INPUT_BUFFER_SIZE;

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
constexpr SpaceTable SPACES = make_space_table();

static bool is_space(unsigned char c)
{
    return SPACES.is_space[c];
}

static void text_reserve(TextBuffer* text, size_t len)
{
    if (len > SIZE_MAX / 2 - WORD_PADDING)
        mem_out_of_memory();
    size_t cap = text->cap != 0 ? text->cap : 32;
    while (cap < len + WORD_PADDING)
        cap *= 2;
    if (cap != text->cap) {
        text->data = static_cast<char*>(mem_resize(text->data, cap));
        text->cap = cap;
    }
}

// The slot's text as the first len bytes of its own buffer, the padding
// after them cleared.
static void use_owned_text(int slot, size_t len)
{
    memset(owned[slot].data + len, 0, WORD_PADDING);
    texts[slot] = {owned[slot].data, len};
    text_owned[slot] = true;
}

// Moves the slot's text out of the input buffer into its own buffer.
static void keep_text(int slot)
{
    TokenText text = texts[slot];
    if (text_owned[slot])
        return;
    text_reserve(&owned[slot], text.len);
    memcpy(owned[slot].data, text.data, text.len);
    use_owned_text(slot, text.len);
}

// Reads whatever has arrived, up to a full buffer, once the other slot's
// text is safe; waits only when nothing has. False at end of input or when
// reading fails; the end is sticky.
static bool refill(int keep_slot)
{
    keep_text(keep_slot);
    if (input_ended)
        return false;
    ptrdiff_t n = plat_read(input_fd, input, read_size);
    if (n <= 0) {
        input_ended = true;
        return false;
    }
    input_base += input_len;
    input_pos = 0;
    input_len = static_cast<size_t>(n);
    return true;
}

// Where the white space that starts at `from` ends in the buffer.
static size_t space_end(size_t from)
{
    const size_t len = input_len;
    while (from < len && is_space(input[from]))
        from++;
    return from;
}

// The bytes below 0x21 in a group of 8, each marked by its high bit: white
// space is among them, and so are the other control bytes. Only the mark of
// the first such byte is exact.
static uint64_t low_bytes(uint64_t group)
{
    constexpr uint64_t ONES = ~uint64_t{0} / 0xff;  // 0x0101...01
    return (group - ONES * 0x21) & ~group & (ONES * 0x80);
}

// Where the word that starts at `from` ends in the buffer: at white space,
// or at the end of what has been read. Words are scanned 8 bytes at a time
// where the first byte of a group is the lowest in memory.
static size_t word_end(size_t from)
{
    const size_t len = input_len;
    if constexpr (std::endian::native == std::endian::little) {
        while (from < len) {
            uint64_t group;
            memcpy(&group, input + from, sizeof group);  // the padding covers the last group
            uint64_t marks = low_bytes(group);
            if (marks == 0) {
                from += sizeof group;
                continue;
            }
            size_t at = from + static_cast<size_t>(std::countr_zero(marks)) / 8;
            if (at >= len || is_space(input[at]))
                return at < len ? at : len;
            from = at + 1;  // a control byte that belongs to the word
        }
        return len;
    }
    while (from < len && !is_space(input[from]))
        from++;
    return from;
}

// Reads the next white-space-separated word into the slot. False when no
// word is left. Reading stops at the white space after the word, so nothing
// beyond it is waited for.
static bool read_word(int slot)
{
    size_t start = space_end(input_pos);
    while (start == input_len) {
        if (!refill(1 - slot))
            return false;
        start = space_end(0);
    }
    size_t end = word_end(start);
    input_pos = end;
    if (end < input_len) {
        texts[slot] = {reinterpret_cast<const char*>(input + start), end - start};
        text_owned[slot] = false;
        word_ends[slot] = input_base + end + 1;
        return true;
    }
    // the word goes on past what has been read: gather it in the slot's own
    // buffer
    TextBuffer* text = &owned[slot];
    size_t len = 0;
    for (;;) {
        size_t piece = end - start;
        text_reserve(text, len + piece);
        memcpy(text->data + len, input + start, piece);
        len += piece;
        if (end < input_len || !refill(1 - slot))
            break;
        start = 0;
        end = input_pos = word_end(0);
    }
    use_owned_text(slot, len);
    // ended by white space, or by the end of the input
    word_ends[slot] = input_base + end + (end < input_len ? 1 : 0);
    return true;
}

// A keyword with its bytes in a group of 8, zeros after it, and the mask
// that keeps a word's first len bytes: a word's first 8 bytes, masked, equal
// the group exactly when the word is the keyword.
struct Keyword {
    unsigned char group[WORD_PADDING];
    unsigned char mask[WORD_PADDING];
    size_t len;
    TokenKind kind;
};

template <size_t N>
constexpr Keyword keyword(const char (&text)[N], TokenKind kind)
{
    static_assert(N - 1 <= WORD_PADDING);
    Keyword k = {};
    for (size_t i = 0; i < N - 1; i++) {
        k.group[i] = static_cast<unsigned char>(text[i]);
        k.mask[i] = 0xff;
    }
    k.len = N - 1;
    k.kind = kind;
    return k;
}

// The five words of the language have five different lengths, so a word's
// length picks the one keyword that it can be: entry len - 1.
constexpr Keyword KEYWORDS[] = {
    keyword("n", TOK_N),       keyword("OP", TOK_OP),       keyword("END", TOK_END),
    keyword("LOOP", TOK_LOOP), keyword("BEGIN", TOK_BEGIN),
};
constexpr size_t KEYWORD_COUNT = sizeof KEYWORDS / sizeof KEYWORDS[0];

constexpr bool keywords_by_length()
{
    for (size_t i = 0; i < KEYWORD_COUNT; i++)
        if (KEYWORDS[i].len != i + 1)
            return false;
    return true;
}
static_assert(keywords_by_length());

static uint64_t load_group(const void* bytes)
{
    uint64_t group;
    memcpy(&group, bytes, sizeof group);
    return group;
}

static TokenKind classify(TokenText word)
{
    if (word.len - 1 >= KEYWORD_COUNT)
        return TOK_NUMBER;
    const Keyword& keyword = KEYWORDS[word.len - 1];
    uint64_t masked = load_group(word.data) & load_group(keyword.mask);
    return masked == load_group(keyword.group) ? keyword.kind : TOK_NUMBER;
}

static inline void read_slot(int slot)
{
    if (!read_word(slot)) {
        kinds[slot] = TOK_EOF;
        return;
    }
    kinds[slot] = classify(texts[slot]);
    if (kinds[slot] == TOK_NUMBER) {
        // a word that holds no number at its start is worth 0
        float value = 0.0f;
        number_scan(texts[slot].data, texts[slot].len, &value);
        values[slot] = value;
    }
}

// The one operation behind token_next and token_peek, inlined into each of
// them so that looking stays a few loads.
static inline TokenKind fetch(int advance, TokenText* text_out, float* value_out)
{
    int slot = current;
    if (kinds[slot] == TOK_EOF)
        return TOK_EOF;
    if (advance)
        read_slot(1 - slot);
    *text_out = texts[slot];
    if (kinds[slot] == TOK_NUMBER)
        *value_out = values[slot];
    if (advance)
        current = 1 - slot;
    return kinds[slot];
}

TokenKind token_next(TokenText* text_out, float* value_out)
{
    return fetch(1, text_out, value_out);
}

TokenKind token_peek(TokenText* text_out, float* value_out)
{
    return fetch(0, text_out, value_out);
}

void token_prime()
{
    TokenText text;
    float value;
    token_next(&text, &value);
}

void token_give_back()
{
    // at the end of input everything has been used
    if (kinds[current] == TOK_EOF)
        return;
    uint64_t read = input_base + input_len;
    if (plat_unread(input_fd, read - word_ends[current]))
        input_ended = true;  // what follows is no longer this reader's
}

void token_set_read_size(size_t size)
{
    read_size = size == 0 || size > INPUT_BUFFER_SIZE ? INPUT_BUFFER_SIZE : size;
}

void token_release()
{
    for (TextBuffer& text : owned) {
        mem_free(text.data);
        text = TextBuffer{};
    }
    texts[0] = texts[1] = TokenText{"", 0};
    text_owned[0] = text_owned[1] = true;  // a text of no bytes, which no refill touches
}

void token_reset(int fd)
{
    token_release();
    kinds[0] = kinds[1] = TOK_N;
    values[0] = values[1] = 0.0f;
    current = 1;
    input_fd = fd;
    input_pos = input_len = 0;
    input_base = 0;
    word_ends[0] = word_ends[1] = 0;
    input_ended = false;
}
