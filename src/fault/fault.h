// Tests only: a failure injected into the k-th operation of one kind (an
// allocation, a write), counted from when it was set. The one idiom behind
// mem_fail_at and out_fail_write_at.
//
// One switch, LOOPCOST_FAULTS (set by the build when it builds the tests),
// compiles it in; without it fault_hit is false at compile time and every
// fault point vanishes from the program. A debugger that should stop where
// a fault fires breaks on fault_fired.
#pragma once

#include <cstdint>

struct FaultPoint {
    uint64_t count;    // operations since the point was set
    uint64_t fail_at;  // the one that fails; 0 for none
};

#if LOOPCOST_FAULTS
constexpr bool FAULTS_COMPILED_IN = true;

// Called once for each fault that fires, and nowhere else.
void fault_fired();

inline void fault_set(FaultPoint* point, uint64_t k)
{
    point->count = 0;
    point->fail_at = k;
}

// Counts an operation; true when it is the one that must fail.
inline bool fault_hit(FaultPoint* point)
{
    if (++point->count != point->fail_at)
        return false;
    fault_fired();
    return true;
}
#else
constexpr bool FAULTS_COMPILED_IN = false;

inline void fault_set(FaultPoint*, uint64_t) {}

inline bool fault_hit(FaultPoint*)
{
    return false;
}
#endif
