// Waiting on a descriptor that the parent may have made non-blocking.
#pragma once

// Waits until the descriptor is ready for the events (POLLIN or POLLOUT) or
// has hung up. False when it cannot be waited on.
bool fd_wait(int fd, short events);
