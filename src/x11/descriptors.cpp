// The standard descriptors: none of them left closed.
#include "x11/descriptors.h"

#include <fcntl.h>

#include <cerrno>

void open_closed_standard_descriptors()
{
    // open() takes the lowest free number, and the lower ones are open by
    // the time each is looked at: the closed one is the one filled. A
    // closed standard input then reads as end of input, a closed output
    // swallows what is written to it.
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            (void)open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}
