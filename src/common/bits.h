// Bit-level helpers that more than one subsystem needs: a float's bits and
// the hash that picks a small table's slot.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// The reader, the formatter and the listings work on a float's bits: it
// must be IEEE 754 binary32.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == sizeof(uint32_t));

inline uint32_t float_bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Fibonacci hashing: 2^64 divided by the golden ratio spreads a key's bits
// into the top bits of the product, which pick one of 2^bits slots.
constexpr uint64_t FIBONACCI_MULTIPLIER = 0x9e3779b97f4a7c15u;

inline unsigned fibonacci_slot(uint64_t key, int bits)
{
    return static_cast<unsigned>((key * FIBONACCI_MULTIPLIER) >> (std::numeric_limits<uint64_t>::digits - bits));
}
