// Tests only: a failure injected into the k-th operation of one kind (an
// allocation, a write), counted from when it was set. The one idiom behind
// mem_fail_at and out_fail_write_at; outside the tests nothing sets one, and
// it costs a count and a compare.
#pragma once

#include <cstdint>

struct FaultPoint {
    uint64_t count;    // operations since the point was set
    uint64_t fail_at;  // the one that fails; 0 for none
};

inline void fault_set(FaultPoint* point, uint64_t k)
{
    point->count = 0;
    point->fail_at = k;
}

// Counts an operation; true when it is the one that must fail.
inline bool fault_hit(FaultPoint* point)
{
    return ++point->count == point->fail_at;
}
