#include "fault/fault.h"

#if LOOPCOST_FAULTS
// Faults fired since the start, for a debugger to read; volatile, so that
// the call below does something that no optimisation may drop.
static volatile uint64_t faults_fired;

// Out of line and never inlined, link-time optimisation included, so that a
// breakpoint here stops at every injected failure with the failing
// operation's caller on the stack.
#if defined(_MSC_VER)
__declspec(noinline)
#else
[[gnu::noinline]]
#endif
void fault_fired()
{
    faults_fired = faults_fired + 1;
}
#endif
