// Bit-level helpers that more than one subsystem needs: a float's bits,
// the hash that picks a small table's slot, and the two-way sets of the
// small caches built on it.
#pragma once

#include <bit>
#include <cstddef>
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

// A two-way cache: a table of 2^BITS slots in sets of two, the set picked
// by the key's hash, its newer entry first, so that two keys that hash
// alike can both stay; a third one in the set pushes out the older. The
// reader's word cache and the listings' entry table are both such.
//
// The index of the key's set's first slot, always an even one, so that the
// set lies whole in the table.
template <int BITS>
inline size_t two_way_set_index(uint64_t key)
{
    return fibonacci_slot(key, BITS) & ~size_t{1};
}

// The same set's byte offset in a table of SLOT_BYTES-byte slots (a power
// of two), found at once: the hash's top bits, one more for each bit of a
// slot's bytes, with the offset within a set cleared.
template <int BITS, size_t SLOT_BYTES>
inline size_t two_way_set_offset(uint64_t key)
{
    static_assert(std::has_single_bit(SLOT_BYTES));
    constexpr int SLOT_BYTES_BITS = std::countr_zero(SLOT_BYTES);
    constexpr size_t SET_BYTES = 2 * SLOT_BYTES;
    return fibonacci_slot(key, BITS + SLOT_BYTES_BITS) & ~(SET_BYTES - 1);
}

// The set's first slot in the table `slots`, by its byte offset.
template <int BITS, typename Slot>
inline Slot* two_way_set(Slot* slots, uint64_t key)
{
    return reinterpret_cast<Slot*>(reinterpret_cast<char*>(slots) + two_way_set_offset<BITS, sizeof(Slot)>(key));
}
