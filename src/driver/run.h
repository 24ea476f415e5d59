// The run sequence: prime the reader, parse, report, release, exit.
#pragma once

[[noreturn]] void loopcost_run();

// Puts every module back as it was at process start (the reader, the
// output, the parser's and the walks' stacks, the node pool), reading from
// in_fd and writing to out_fd. A harness that runs the analyser in-process
// calls it before each run and after the last.
void loopcost_reset(int in_fd, int out_fd);
