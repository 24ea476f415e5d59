// loopcost: reads a program from standard input and prints its running time
// as a polynomial in n, then its statement tree in postorder and inorder.
// Arguments and environment are ignored.
#include <csignal>
#include <unistd.h>

#include "driver/run.h"

int main()
{
    // a reader that went away is a failed write, reported in the exit status
    signal(SIGPIPE, SIG_IGN);
    loopcost_reset(STDIN_FILENO, STDOUT_FILENO);
    loopcost_run();
}
