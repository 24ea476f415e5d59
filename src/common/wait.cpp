/*
 * Blocks in poll with no timeout, retrying after signals; only an invalid descriptor or a failed
 * poll gives false.
 */
#include "common/wait.h"

#include <cerrno>
#include <poll.h>

bool fd_wait(int fd, short events)
{
    struct pollfd ready = {fd, events, 0};
    for (;;) {
        int n = poll(&ready, 1, -1);
        if (n > 0)
            return (ready.revents & POLLNVAL) == 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}
