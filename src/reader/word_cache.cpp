#include "reader/word_cache.h"

#include "reader/number.h"
#include "reader/word.h"

const WordCacheEntry* word_cache_fill(WordCacheEntry* set, const char* word, uint64_t key)
{
    size_t len = static_cast<size_t>(key >> WORD_CACHE_LEN_SHIFT);
    // the key's low bytes are the word's
    TokenKind kind = word_keyword(key, len);
    // a word that holds no number at its start is worth 0
    float value = 0.0f;
    if (kind == TOK_NUMBER)
        number_scan(word, len, &value);
    set[1] = set[0];
    set[0] = WordCacheEntry{key, kind, value};
    return &set[0];
}
