// The token reader: standard input as a stream of tokens, one token ahead.
// Its state is module-level; there is one reader per process.
//
// The common path, a short word that lies whole in the input buffer and is
// a keyword or a number seen lately, is inline, so that the parser's loop
// keeps the reader's place in registers; the rest (long words, words that
// straddle a refill, the end of the input) is in token.cpp. So the state
// that the inline path needs is declared here, in the private part below;
// only token.cpp and the inline functions touch it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/inline.h"
#include "common/types.h"
#include "platform/vector.h"
#include "reader/word.h"
#include "reader/word_cache.h"

// How much the reader reads at a time: a block large enough that a read's
// system call costs nothing beside the words in it, small enough to stay
// in the second-level cache.
constexpr size_t INPUT_BUFFER_SIZE = size_t{256} << 10;

// A token's text: the whole word as read, any bytes but white space.
// It stays valid until the next token_next.
struct TokenText {
    const char* data;
    size_t len;
};

// A literal as a token's text.
template <size_t N>
constexpr TokenText token_text(const char (&literal)[N])
{
    return {literal, N - 1};
}

// Looks at the current token and returns its kind: its text and, for a
// number, its value are written through the pointers; at end of input
// neither is written.
inline TokenKind token_peek(TokenText* text_out, float* value_out);
// Consumes the current token and returns its kind; for a number, its value
// is written through the pointer. Its text is gone: the next token takes
// its place.
inline TokenKind token_next(float* value_out);
// The current token's kind alone: token_peek for a caller that wants
// neither the text nor the value.
inline TokenKind token_current_kind();
// Reads the first word, so that it is the current token when parsing starts.
void token_prime();

// Leaves the input's position just past the current token's word and the
// white-space byte after it, where the input is a file that can seek: a
// command that reads the same file next starts there. A pipe or a terminal
// cannot give back what was read ahead.
void token_give_back();

// Starts the reader afresh on another input (standard input by default).
// Every run calls it first: it alone sets the reader's state.
void token_reset(int fd);
// Releases the reader's text buffers.
void token_release();

// Tests only: each read asks for at most `size` bytes (0 for a whole
// buffer), so that words cross refills every few bytes.
void token_set_read_size(size_t size);

// Whether words are found by vector compares (where the machine has them)
// or by the plain scan of 8 bytes at a time. The tests' builds can ask for
// the plain scan on any machine, before token_reset; in every other build
// the choice is made when the program is compiled.
#if LOOPCOST_FAULTS
extern bool token_plain_scan;
void token_set_plain_scan(bool plain);
#else
constexpr bool token_plain_scan = false;
#endif
HOT_INLINE bool token_scans_vectors()
{
    return PLAT_VECTORS && !token_plain_scan;
}
// Tests only: the vector scan's look-aheads since token_reset, each of
// WORD_SCAN_BYTES bytes: about one for every WORD_SCAN_BYTES of input, not
// one for each word.
uint64_t token_look_aheads();

// ---- Private: the reader's state and its inline path. ----

// The slot's own text, where a word that straddles a refill is copied:
// grown to hold the longest word copied into it.
struct TokenTextBuffer {
    char* data;
    size_t cap;
};

// The token slot: the current token. The next word is read into it when
// the current one is consumed, so its kind and value are taken out first.
// Its text is a view, of which the slot keeps the length: where the word
// lies whole in the input buffer, it ends just before the white-space byte
// that the reader stands past (token_current_text), so only the length
// needs writing; a word gathered in the slot's own buffer is marked so.
constexpr size_t TEXT_OWNED = ~(SIZE_MAX >> 1);  // the top bit
struct TokenSlot {
    TokenKind kind;
    float value;      // for a number
    size_t text_len;  // TEXT_OWNED set where the text is in `owned`
    TokenTextBuffer owned;
};

struct TokenReader {
    TokenSlot current;
    // The part of the input buffer not yet looked at. The reader stands just
    // past the current token's word and the white-space byte that ended it,
    // so what lies from `pos` to `limit` is all that it has read ahead.
    const unsigned char* pos;
    const unsigned char* limit;
    // The vector scan's look-ahead: bit k set where the byte at pos + k is
    // known to be white space. The bits past what was scanned are clear, so
    // a word is taken from them only where the byte that ends it is known.
    uint64_t spaces;
};
extern TokenReader token_reader;
extern WordCache token_words;

// Reads the next word into the slot from `pos` on, any word: one that
// does not end among its first 8 bytes, one that holds control bytes, one
// that reaches the end of what has been read, or the end of the input; and
// for the vector scan, any word past the look-ahead, which it scans anew.
void token_read_general(TokenSlot* slot);

// The slot's kind and, for a number, its value, for a word of 1 to
// WORD_CACHE_WORD bytes whose first 8 are `group` (loaded whatever follows
// the word): a keyword by one compare, a single digit by its byte, any
// other word through the word cache. A keyword leaves the value as it was:
// nothing reads a keyword's.
HOT_INLINE void token_decide(TokenSlot* slot, const char* word, size_t len, uint64_t group)
{
    static_assert(WORD_CACHE_WORD < WORD_PADDING);
    const ShortWord& checks = SHORT_WORDS.of_length[len];
    uint64_t bytes = group & checks.mask;
    if (bytes == checks.keyword_group) {
        slot->kind = checks.keyword_kind;
        return;
    }
    // a single digit, the commonest count or cost, is its own value
    uint64_t digit = bytes - '0';
    if (len == 1 && digit <= 9) {
        slot->kind = TOK_NUMBER;
        slot->value = static_cast<float>(static_cast<int>(digit));
        return;
    }
    uint64_t key = word_cache_key(bytes, len);
    const WordCacheEntry* decided = word_cached(&token_words, word, key);
    slot->kind = decided->kind;
    slot->value = decided->value;
}

// Past the white space at p: the byte at the limit is none (the input's
// sentinel, token.cpp), so the scan stops there by itself.
HOT_INLINE const unsigned char* token_space_end(const unsigned char* p)
{
    while (word_is_space(*p))
        p++;
    return p;
}

// The vector scan's common word: one that starts at pos, whose end the
// look-ahead knows, of 1 to WORD_CACHE_WORD bytes. With a stop bit set just
// past those lengths, one count of the clear bits and one compare tell it
// from the rest: white space at pos (0), a look-ahead that has run out or a
// longer word (WORD_CACHE_WORD + 1).
//
//     pos             spaces (bit k: byte pos + k)
//     OP·1·LOOP       0 1 0 1 0 0 0 0 ...        (· white space)
//     ├┤ len 2: "OP"; pos moves past the byte at len, the bits with it
constexpr uint64_t SCAN_STOP = uint64_t{1} << (WORD_CACHE_WORD + 1);

HOT_INLINE size_t token_ahead_len(uint64_t spaces)
{
    return static_cast<size_t>(std::countr_zero(spaces | SCAN_STOP));
}

HOT_INLINE bool token_ahead_is_common(size_t len)
{
    return len - 1 < WORD_CACHE_WORD;
}

// Scans the look-ahead anew from pos, once the one kept holds no common
// word there: true when the new one does.
COLD bool token_look_ahead();

HOT_INLINE void token_read_word_vector(TokenSlot* slot)
{
    uint64_t spaces = token_reader.spaces;
    size_t len = token_ahead_len(spaces);
    if (!token_ahead_is_common(len)) {
        // most often the look-ahead has run out, a few words on
        if (!token_look_ahead()) {
            token_read_general(slot);
            return;
        }
        spaces = token_reader.spaces;
        len = token_ahead_len(spaces);
    }
    const unsigned char* p = token_reader.pos;
    token_reader.pos = p + len + 1;
    token_reader.spaces = spaces >> (len + 1);
    slot->text_len = len;
    token_decide(slot, reinterpret_cast<const char*>(p), len, word_load8(p));
}

// Reads the next word into the slot: skips white space, takes the
// word up to the white-space byte after it, and steps over that byte too.
//
// With vectors, the common word comes from the look-ahead (above). The
// plain scan decides it from one load of 8 bytes: its end is the
// first byte below 0x21 among them, which is white space (and before the
// limit, where the padding begins), and its kind and value are decided as
// any common word's (token_decide).
//
//     pos   p        end   limit
//     ─ ─ ─ OP·1·LOOP ─ ─ ─ ┤        (· white space)
//           ├┤ len 2: "OP", and pos moves past the byte at end
HOT_INLINE void token_read_word(TokenSlot* slot)
{
    if (token_scans_vectors()) {
        token_read_word_vector(slot);
        return;
    }
    const unsigned char* p = token_space_end(token_reader.pos);
    uint64_t group = word_load8(p);
    uint64_t marks = word_low_bytes(group);
    size_t len = word_first_mark(marks);
    const unsigned char* end = p + len;
    // from the limit on stand sentinel bytes, which are no marks, so a mark
    // is before the limit; a word that starts with a control byte (len 0)
    // does not end at white space
    if (marks == 0 || !word_is_space(*end)) {
        token_reader.pos = p;
        token_read_general(slot);
        return;
    }
    token_reader.pos = end + 1;
    slot->text_len = len;
    // a mark lies among the first 8 bytes, so the word has at most 7
    static_assert(WORD_CACHE_WORD == sizeof group - 1);
    token_decide(slot, reinterpret_cast<const char*>(p), len, group);
}

// End of input is sticky without a test of its own here: once a read has
// found it, every later read finds it again at once and fills the slot
// with TOK_EOF. A caller that drops the value pays for no test at all.
inline TokenKind token_next(float* value_out)
{
    TokenSlot* slot = &token_reader.current;
    TokenKind kind = slot->kind;
    float value = slot->value;
    token_read_word(slot);
    if (kind == TOK_NUMBER)
        *value_out = value;
    return kind;
}

// The current token's text, from its length and where it lies.
TokenText token_current_text();

inline TokenKind token_peek(TokenText* text_out, float* value_out)
{
    const TokenSlot* slot = &token_reader.current;
    TokenKind kind = slot->kind;
    if (kind != TOK_EOF)
        *text_out = token_current_text();
    if (kind == TOK_NUMBER)
        *value_out = slot->value;
    return kind;
}

HOT_INLINE TokenKind token_current_kind()
{
    return token_reader.current.kind;
}
