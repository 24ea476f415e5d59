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

// The set as three vectors: the one byte, and the run's move and end (the
// run is a signed compare: each byte moved so that the run's first byte
// becomes the smallest signed byte, and the run is then every byte below
// the smallest plus count).
struct PlatVectorSet {
    __m128i one;
    __m128i shift;
    __m128i run_end;
};

inline PlatVectorSet plat_vector_set(PlatByteSet set)
{
    constexpr int SIGNED_LOW = -128;
    return {_mm_set1_epi8(static_cast<char>(set.one)), _mm_set1_epi8(static_cast<char>(SIGNED_LOW - set.first)),
            _mm_set1_epi8(static_cast<char>(SIGNED_LOW + set.count))};
}

// Bit k set where bytes[k] is in the set, for the PLAT_VECTOR_BYTES bytes
// from `bytes` on (any alignment).
inline uint64_t plat_match_vector(const unsigned char* bytes, const PlatVectorSet& set)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i in_run = _mm_cmplt_epi8(_mm_add_epi8(v, set.shift), set.run_end);
    __m128i in_set = _mm_or_si128(_mm_cmpeq_epi8(v, set.one), in_run);
    return static_cast<uint32_t>(_mm_movemask_epi8(in_set));
}

// Bit k set where bytes[k] is in the set, for the PLAT_MATCH_BYTES bytes
// from `bytes` on (any alignment): four vectors, written out, so that the
// compiler keeps the set in registers and shifts by constants.
inline uint64_t plat_match(const unsigned char* bytes, PlatByteSet byte_set)
{
    constexpr size_t STEP = PLAT_VECTOR_BYTES;
    static_assert(PLAT_MATCH_BYTES == 4 * STEP);
    const PlatVectorSet set = plat_vector_set(byte_set);
    return plat_match_vector(bytes, set) | plat_match_vector(bytes + STEP, set) << STEP |
           plat_match_vector(bytes + 2 * STEP, set) << 2 * STEP | plat_match_vector(bytes + 3 * STEP, set) << 3 * STEP;
}
#else
inline uint64_t plat_match(const unsigned char* bytes, PlatByteSet set)
{
    return plat_match_plain(bytes, set);
}
#endif
