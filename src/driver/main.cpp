// loopcost: reads a program from standard input and prints its running time
// as a polynomial in n, then its statement tree in postorder and inorder.
// Arguments and environment are ignored.
#include "platform/platform.h"
#include "driver/run.h"

int main()
{
    plat_start();
    loopcost_reset(0, 1);
    loopcost_run();
}
