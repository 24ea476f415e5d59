// Conversion of a word to a single-precision number.
#pragma once

#include "common/inline.h"
#include <cstddef>
#include <cstdint>

#include "common/bits.h"

// Converts the longest prefix of the word that is a decimal number: an
// optional sign, digits with an optional point (at least one digit in all),
// then, only after a digit, an optional exponent ("e" or "E", an optional
// sign, digits). The result is correctly rounded to single precision; a value
// too large becomes an infinity of its sign. Returns false, leaving *value
// unwritten, when the word does not start with a number.
bool number_scan(const char* word, size_t len, float* value);

// A short number word's value, by its bytes: costs and counts repeat, and
// most words are a handful of bytes. NUMBER_CACHE_SIZE entries in sets of
// two, the set picked by a hash of the bytes, so that two words that hash
// alike can both stay; a third one in the set pushes out the older.
struct NumberCacheEntry {
    uint64_t bytes;  // the word's first 8 bytes, zeros after its end
    uint32_t len;    // 0: an empty entry
    float value;
};
constexpr int NUMBER_CACHE_BITS = 5;
constexpr unsigned NUMBER_CACHE_SIZE = 1u << NUMBER_CACHE_BITS;
constexpr size_t NUMBER_CACHE_WORD = sizeof(uint64_t);  // the longest word cached
struct NumberCache {
    NumberCacheEntry entries[NUMBER_CACHE_SIZE];
};

// The set of two entries that holds a word of these bytes: its first entry,
// always an even one, so that the set lies whole in the table.
inline NumberCacheEntry* number_cache_set(NumberCache* cache, uint64_t bytes)
{
    return &cache->entries[fibonacci_slot(bytes, NUMBER_CACHE_BITS) & ~1u];
}

// Converts a word of at most NUMBER_CACHE_WORD bytes, given with its bytes
// (zeros after its end), and keeps it as the newer entry of its set.
float number_scan_slow(NumberCacheEntry* set, const char* word, size_t len, uint64_t bytes);

// A word of at most NUMBER_CACHE_WORD bytes, given with its bytes, through
// the cache: worth 0 when it holds no number at its start.
inline float number_cached(NumberCache* cache, const char* word, size_t len, uint64_t bytes)
{
    // the newer entry first
    NumberCacheEntry* set = number_cache_set(cache, bytes);
    if (set[0].bytes == bytes && set[0].len == len)
        return set[0].value;
    if (set[1].bytes == bytes && set[1].len == len)
        return set[1].value;
    return number_scan_slow(set, word, len, bytes);
}
