// The machine's vector instructions, where it has them: the one place that
// names them. x86-64 always has SSE2, which compares 16 bytes in one
// instruction; every other machine takes the plain loop, which gives the
// same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
constexpr bool PLAT_VECTORS = true;
#else
constexpr bool PLAT_VECTORS = false;
#endif

// The bytes that one match looks at: one bit each in a uint64_t.
constexpr size_t PLAT_MATCH_BYTES = 64;

// A byte set of one byte and one run of bytes: `one`, and `count` bytes
// from `first` on (count at most 128, first + count at most 256).
struct PlatByteSet {
    unsigned char one;
    unsigned char first;
    unsigned char count;
};

// The plain loop: bit k set where bytes[k] is in the set.
inline uint64_t plat_match_plain(const unsigned char* bytes, PlatByteSet set)
{
    uint64_t bits = 0;
    for (size_t k = 0; k < PLAT_MATCH_BYTES; k++) {
        unsigned c = bytes[k];
        bool in_set = c == set.one || c - set.first < set.count;
        bits |= uint64_t{in_set} << k;
    }
    return bits;
}

#if defined(__SSE2__)
constexpr size_t PLAT_VECTOR_BYTES = sizeof(__m128i);
static_assert(PLAT_MATCH_BYTES % PLAT_VECTOR_BYTES == 0);

// Bit k set where bytes[k] is in the set, for the PLAT_MATCH_BYTES bytes
// from `bytes` on (any alignment). The run is a signed compare: each byte
// moved so that the run's first byte becomes the smallest signed byte, and
// the run is then every byte below the smallest plus count.
inline uint64_t plat_match(const unsigned char* bytes, PlatByteSet set)
{
    constexpr int SIGNED_LOW = -128;
    const __m128i one = _mm_set1_epi8(static_cast<char>(set.one));
    const __m128i shift = _mm_set1_epi8(static_cast<char>(SIGNED_LOW - set.first));
    const __m128i run_end = _mm_set1_epi8(static_cast<char>(SIGNED_LOW + set.count));
    uint64_t bits = 0;
    for (size_t at = 0; at < PLAT_MATCH_BYTES; at += PLAT_VECTOR_BYTES) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        __m128i in_run = _mm_cmplt_epi8(_mm_add_epi8(v, shift), run_end);
        __m128i in_set = _mm_or_si128(_mm_cmpeq_epi8(v, one), in_run);
        bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(in_set))} << at;
    }
    return bits;
}
#else
inline uint64_t plat_match(const unsigned char* bytes, PlatByteSet set)
{
    return plat_match_plain(bytes, set);
}
#endif
