// The one way a run ends, successful or not: every path that ends the
// process (the report done, a diagnostic, the nesting limit, memory running
// out) calls loopcost_exit.
//
// A harness that runs the analyser in-process (the fuzzer, the fault tests)
// sets a handler that jumps back into it instead of ending the process. The
// handler is set at run time, so it does not depend on how anything is
// linked.
#pragma once

// Called with the final status once the output is flushed; must not return.
using ExitHandler = void (*)(int status);

// Flushes the output and ends the run with the status, or with 1 when any
// byte could not be written.
[[noreturn]] void loopcost_exit(int status);
// nullptr restores the default, which ends the process.
void loopcost_set_exit_handler(ExitHandler handler);
