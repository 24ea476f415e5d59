// Reading, writing and seeking back on descriptors through the POSIX calls:
// on POSIX systems and under WASI (whose C library has them, and whose
// hosts may hand over a non-blocking pipe too).
#include <cerrno>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/platform.h"

// Waits until the descriptor is ready for the events (POLLIN or POLLOUT) or
// has hung up. False when it cannot be waited on.
static bool wait_ready(int fd, short events)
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

// A call that the descriptor did not take: interrupted, or a non-blocking
// descriptor that is not ready, which is waited on.
static bool worth_retrying(int fd, short events)
{
    if (errno == EINTR)
        return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, events);
}

static uint64_t reads_not_ready;

uint64_t plat_reads_not_ready()
{
    return reads_not_ready;
}

ptrdiff_t plat_read(int fd, void* bytes, size_t len)
{
    for (;;) {
        ssize_t n = read(fd, bytes, len);
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            reads_not_ready++;
        if (!worth_retrying(fd, POLLIN))
            return -1;
    }
}

ptrdiff_t plat_write(int fd, const void* bytes, size_t len)
{
    for (;;) {
        ssize_t n = write(fd, bytes, len);
        if (n > 0)
            return n;
        if (n == 0 || !worth_retrying(fd, POLLOUT))
            return -1;
    }
}

bool plat_unread(int fd, uint64_t count)
{
    struct stat status;
    if (count == 0)
        return true;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        count > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return lseek(fd, -static_cast<off_t>(count), SEEK_CUR) != -1;
}
