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

struct WordCacheEntry {
    uint64_t bytes;  // the word's first 8 bytes, zeros after its end
    uint32_t len;    // 0: an empty entry
    TokenKind kind;
    float value;     // for a number
};
constexpr int WORD_CACHE_BITS = 6;
constexpr unsigned WORD_CACHE_SIZE = 1u << WORD_CACHE_BITS;
constexpr size_t WORD_CACHE_WORD = sizeof(uint64_t);  // the longest word kept
struct WordCache {
    WordCacheEntry entries[WORD_CACHE_SIZE];
};

// The set of two entries that holds a word of these bytes: its first entry,
// always an even one, so that the set lies whole in the table.
HOT_INLINE WordCacheEntry* word_cache_set(WordCache* cache, uint64_t bytes)
{
    return &cache->entries[fibonacci_slot(bytes, WORD_CACHE_BITS) & ~1u];
}

// Decides a word of 1 to WORD_CACHE_WORD bytes, given with its bytes, and
// keeps it as the newer entry of its set, which it returns.
const WordCacheEntry* word_cache_fill(WordCacheEntry* set, const char* word, size_t len, uint64_t bytes);

// A word of 1 to WORD_CACHE_WORD bytes, given with its bytes (zeros after
// its end), through the cache.
HOT_INLINE const WordCacheEntry* word_cached(WordCache* cache, const char* word, size_t len, uint64_t bytes)
{
    // the newer entry first
    WordCacheEntry* set = word_cache_set(cache, bytes);
    if (set[0].bytes == bytes && set[0].len == len)
        return &set[0];
    if (set[1].bytes == bytes && set[1].len == len)
        return &set[1];
    return word_cache_fill(set, word, len, bytes);
}
