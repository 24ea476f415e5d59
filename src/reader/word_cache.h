// A word's kind and, for a number, its value, by its bytes: a program's
// words repeat (its keywords, costs and counts), and most are a handful of
// bytes, so one lookup of a word's first bytes decides it. WORD_CACHE_SIZE
// entries in sets of two, the set picked by a hash of the bytes, so that
// two words that hash alike can both stay; a third one in the set pushes
// out the older.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bits.h"
#include "common/inline.h"
#include "common/types.h"

// An entry's key is the word's bytes and its length in one number: the
// bytes in the low 7 bytes (zeros after the word's end), the length in the
// top one, so that a word and a longer one that only adds zero bytes differ.
// Words of up to 7 bytes are kept, which leaves the top byte free.
//
//     "2.5": key 0x03 00 00 00 00 35 2e 32
//                len           '5' '.' '2'
struct WordCacheEntry {
    uint64_t key;  // 0: an empty entry (no word is empty)
    TokenKind kind;
    float value;   // for a number
};
static_assert(sizeof(WordCacheEntry) == 16);
// A program's distinct short words are few, the five keywords and its
// usual costs and counts: 64 entries (1 KiB) hold them with room to spare.
constexpr int WORD_CACHE_BITS = 6;
constexpr unsigned WORD_CACHE_SIZE = 1u << WORD_CACHE_BITS;
constexpr size_t WORD_CACHE_WORD = 7;  // the longest word kept
// the length goes in the byte above the word's bytes
constexpr int WORD_CACHE_LEN_SHIFT = 8 * WORD_CACHE_WORD;
static_assert(WORD_CACHE_LEN_SHIFT + 8 == 64, "the length takes the key's top byte");
struct WordCache {
    WordCacheEntry entries[WORD_CACHE_SIZE];
};

// The key of a word of 1 to WORD_CACHE_WORD bytes, from its bytes with
// zeros after its end.
HOT_INLINE uint64_t word_cache_key(uint64_t bytes, size_t len)
{
    return bytes | uint64_t{len} << WORD_CACHE_LEN_SHIFT;
}

// The set of two entries that holds a word of this key: its first entry,
// always an even one, so that the set lies whole in the table.
HOT_INLINE WordCacheEntry* word_cache_set(WordCache* cache, uint64_t key)
{
    return two_way_set<WORD_CACHE_BITS>(cache->entries, key);
}

// Decides a word of that key (its text at `word`) and keeps it as the
// newer entry of its set, which it returns.
const WordCacheEntry* word_cache_fill(WordCacheEntry* set, const char* word, uint64_t key);

// A word of 1 to WORD_CACHE_WORD bytes, by its key, through the cache.
HOT_INLINE const WordCacheEntry* word_cached(WordCache* cache, const char* word, uint64_t key)
{
    // the newer entry first
    WordCacheEntry* set = word_cache_set(cache, key);
    if (set[0].key == key)
        return &set[0];
    if (set[1].key == key)
        return &set[1];
    return word_cache_fill(set, word, key);
}
