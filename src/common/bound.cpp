/*
 * Prints a failed BOUND_CHECK's place and source text, then ends by abort.
 */
#include "common/bound.h"

#if LOOPCOST_BOUNDS
#include <cstdio>
#include <cstdlib>

void bound_broken(const char* bound, const char* file, int line)
{
    fprintf(stderr, "%s:%d: bound broken: %s\n", file, line, bound);
    abort();
}
#endif
