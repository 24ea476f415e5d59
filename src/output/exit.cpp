/*
 * Flushes before anything else, because a failed write must still change the status that the
 * handler or exit receives.
 */
#include "output/exit.h"

#include <cstdlib>

#include "output/output.h"

static ExitHandler exit_handler;

void loopcost_set_exit_handler(ExitHandler handler)
{
    exit_handler = handler;
}

void loopcost_exit(int status)
{
    if (!out_flush())
        status = 1;
    if (exit_handler != nullptr)
        exit_handler(status);
    exit(status);
}
