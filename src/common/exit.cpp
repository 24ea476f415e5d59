// The one way the process ends. Kept in a file of its own so that a harness
// that runs the analyser in-process can put its own ending in its place.
#include <cstdlib>

#include "common/output.h"

void loopcost_exit(int status)
{
    if (!out_flush())
        status = 1;
    exit(status);
}
