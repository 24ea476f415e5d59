// The token reader's out-of-line part: long words, words that straddle
// refills, the end of the input; the common path is inline in token.h.
//
// The slot's text is a view: where the word lies whole in the input
// buffer, it is found there from the reader's place and the slot's length
// (token_current_text); only a word that straddles a refill is copied, into
// the slot's own buffer. A refill comes only while the next word is read
// into the slot, when the current token has been consumed, so no text that
// the interface promises is overwritten.
#include "reader/token.h"

#include <cstring>

#include "fault/fault.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "reader/number.h"

// The input buffer: what was read, then INPUT_PADDING sentinel bytes, so
// that the scans need no test of the end in their loops.
//
//     input                     limit
//     ├── bytes read ───────────┼─!!!!!!!!─┤
//            pos ─┘               INPUT_PADDING bytes of TOKEN_SENTINEL
//
// The sentinel is no white space, so a scan over white space stops at the
// limit by itself, and white space that a vector scan finds lies before
// the limit; the padding lets the last group of 8, and the vector scan's
// bytes from any place before the limit, be loaded whole; and it is no
// byte below 0x21, so a group loaded at or before the limit can mark only
// bytes before it: the first mark of a group is before the limit whenever
// there is one.
constexpr unsigned char TOKEN_SENTINEL = '!';
static_assert(TOKEN_SENTINEL >= 0x21);
static_assert(!WORD_SPACES.is_space[TOKEN_SENTINEL]);
constexpr size_t INPUT_PADDING = WORD_SCAN_BYTES > WORD_PADDING ? WORD_SCAN_BYTES : WORD_PADDING;

// The first room for a copied word, WORD_PADDING included; it doubles.
constexpr size_t FIRST_TEXT_BUFFER = 32;

// The reader's state; token_reset sets all of it before every run.
static unsigned char input[INPUT_BUFFER_SIZE + INPUT_PADDING];
static int input_fd;
static bool input_ended;
// How much one read asks for: a whole buffer, except in tests.
static size_t read_size = INPUT_BUFFER_SIZE;
#if LOOPCOST_FAULTS
bool token_plain_scan;
#endif
static uint64_t look_aheads;
TokenReader token_reader;
WordCache token_words;

static void pad_input(size_t n)
{
    memset(input + n, TOKEN_SENTINEL, INPUT_PADDING);
}

// The text of a slot that holds no word yet: no bytes, and the padding
// after them that every text has.
static const char NO_TEXT[WORD_PADDING] = {};

TokenText token_current_text()
{
    const TokenSlot* slot = &token_reader.current;
    size_t len = slot->text_len & ~TEXT_OWNED;
    if ((slot->text_len & TEXT_OWNED) != 0)
        return {slot->owned.data != nullptr ? slot->owned.data : NO_TEXT, len};
    return {reinterpret_cast<const char*>(token_reader.pos) - 1 - len, len};
}

// The slot's kind and, for a number, its value, from its text.
static void classify(TokenSlot* slot, TokenText word)
{
    static_assert(LONGEST_KEYWORD <= WORD_CACHE_WORD);
    if (word.len > WORD_CACHE_WORD) {
        // longer than any keyword
        slot->kind = TOK_NUMBER;
        slot->value = 0.0f;
        number_scan(word.data, word.len, &slot->value);
        return;
    }
    token_decide(slot, word.data, word.len, word_load8(word.data));
}

// The word from start to end, which lies whole in the input buffer and
// ends at white space, as the slot's token; the reader steps past it and
// that white-space byte.
static void take_word(TokenSlot* slot, const unsigned char* start, const unsigned char* end)
{
    size_t len = static_cast<size_t>(end - start);
    slot->text_len = len;
    token_reader.pos = end + 1;
    classify(slot, {reinterpret_cast<const char*>(start), len});
}

static void read_slow(TokenSlot* slot);

bool token_look_ahead()
{
    // the sentinel is no white space, so what is found lies before the
    // limit, and at the limit nothing is
    if (FAULTS_COMPILED_IN)
        look_aheads++;
    uint64_t spaces = word_space_bits(token_reader.pos);
    if (!token_ahead_is_common(token_ahead_len(spaces)))
        return false;
    token_reader.spaces = spaces;
    return true;
}

void token_read_general(TokenSlot* slot)
{
    // the look-ahead ends here; a vector scan from the next word makes it anew
    token_reader.spaces = 0;
    const unsigned char* p = token_space_end(token_reader.pos);
    const unsigned char* limit = token_reader.limit;
    if (p < limit) {
        if (token_scans_vectors()) {
            // the sentinel is no white space, so what is found lies before
            // the limit, and p is none, so the word has a byte at least
            if (FAULTS_COMPILED_IN)
                look_aheads++;
            uint64_t spaces = word_space_bits(p);
            if (spaces != 0) {
                size_t len = static_cast<size_t>(std::countr_zero(spaces));
                token_reader.spaces = spaces >> len >> 1;
                take_word(slot, p, p + len);
                return;
            }
        }
        const unsigned char* end = word_end(p, limit);
        if (end != nullptr) {
            take_word(slot, p, end);
            return;
        }
    }
    read_slow(slot);
}

static void text_reserve(TokenTextBuffer* text, size_t len)
{
    if (len > SIZE_MAX / 2 - WORD_PADDING)
        mem_out_of_memory();
    size_t cap = text->cap != 0 ? text->cap : FIRST_TEXT_BUFFER;
    while (cap < len + WORD_PADDING)
        cap *= 2;
    if (cap != text->cap) {
        text->data = static_cast<char*>(mem_resize(text->data, cap));
        text->cap = cap;
    }
}

// The slot's text as the first len bytes of its own buffer, the padding
// after them cleared.
static TokenText use_owned_text(TokenSlot* slot, size_t len)
{
    memset(slot->owned.data + len, 0, WORD_PADDING);
    slot->text_len = len | TEXT_OWNED;
    return {slot->owned.data, len};
}

// Reads whatever has arrived, up to a full buffer; waits only when nothing
// has. False at end of input or when reading fails; the end is sticky.
static bool refill()
{
    if (input_ended)
        return false;
    ptrdiff_t n = plat_read(input_fd, input, read_size);
    if (n <= 0) {
        input_ended = true;
        return false;
    }
    token_reader.pos = input;
    token_reader.limit = input + n;
    pad_input(static_cast<size_t>(n));
    return true;
}

// Reading stops at the white space after the word, so nothing beyond it is
// waited for.
static void read_slow(TokenSlot* slot)
{
    const unsigned char* start = token_space_end(token_reader.pos);
    while (start == token_reader.limit) {
        if (!refill()) {
            slot->kind = TOK_EOF;
            return;
        }
        start = token_space_end(token_reader.pos);
    }
    const unsigned char* end = word_end(start, token_reader.limit);
    if (end != nullptr) {
        take_word(slot, start, end);
        return;
    }
    // the word goes on past what has been read: gather it in the slot's own
    // buffer
    TokenTextBuffer* text = &slot->owned;
    size_t len = 0;
    for (;;) {
        const unsigned char* piece_end = end != nullptr ? end : token_reader.limit;
        size_t piece = static_cast<size_t>(piece_end - start);
        text_reserve(text, len + piece);
        memcpy(text->data + len, start, piece);
        len += piece;
        if (end != nullptr) {
            token_reader.pos = end + 1;  // and the white-space byte that ended it
            break;
        }
        token_reader.pos = token_reader.limit;  // all of it used, also when no more comes
        if (!refill())
            break;
        start = token_reader.pos;
        end = word_end(start, token_reader.limit);
    }
    classify(slot, use_owned_text(slot, len));
}

void token_prime()
{
    float value;
    token_next(&value);
}

void token_give_back()
{
    // at the end of input everything has been used
    if (token_reader.current.kind == TOK_EOF)
        return;
    if (plat_unread(input_fd, static_cast<uint64_t>(token_reader.limit - token_reader.pos)))
        input_ended = true;  // what follows is no longer this reader's
}

void token_set_read_size(size_t size)
{
    read_size = size == 0 || size > INPUT_BUFFER_SIZE ? INPUT_BUFFER_SIZE : size;
}

uint64_t token_look_aheads()
{
    return look_aheads;
}

#if LOOPCOST_FAULTS
void token_set_plain_scan(bool plain)
{
    token_plain_scan = plain;
}
#endif

void token_release()
{
    TokenSlot* slot = &token_reader.current;
    mem_free(slot->owned.data);
    slot->owned = TokenTextBuffer{};
    // a text of no bytes, of its own, which no refill touches
    slot->text_len = TEXT_OWNED;
}

// The slot holds "n" with no text, so that priming reads the first word
// into it; nothing is read yet.
void token_reset(int fd)
{
    token_release();
    token_reader.current.kind = TOK_N;
    token_reader.current.value = 0.0f;
    token_reader.pos = token_reader.limit = input;
    token_reader.spaces = 0;
    look_aheads = 0;
    pad_input(0);
    token_words = WordCache{};
    input_fd = fd;
    input_ended = false;
}
