// /proc/self/task/TID/syscall gives the system call a thread is held in,
// its number and first arguments in hex ("7 0x7ffd... 0x1 ..."), or
// "running". A descriptor is the first argument of read, write and the
// socket calls; poll's is the address of its pollfd array, which is read
// from the program's own memory with process_vm_readv, so that an array
// gone meanwhile (the thread returned) fails the read instead of faulting.
#include "x11/waits_on.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static const unsigned long most_polled = 16;

static bool polls(unsigned long address, unsigned long n, int fd)
{
    pollfd fds[most_polled];
    if (n > most_polled)
        n = most_polled;
    iovec local = {fds, n * sizeof(pollfd)};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): /proc gives the address as a number
    iovec remote = {reinterpret_cast<void *>(address), n * sizeof(pollfd)};
    const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    for (unsigned long i = 0; got > 0 && i < static_cast<unsigned long>(got) / sizeof(pollfd); i++)
        if (fds[i].fd == fd)
            return true;
    return false;
}

static bool thread_waits_on(long tid, int fd)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", tid);
    FILE *f = fopen(path, "re");
    if (f == nullptr)
        return false;
    char line[256] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    char *end = line;
    const long call = strtol(line, &end, 10);
    if (!read || end == line || call < 0)
        return false; // running, or in no system call
    const unsigned long first = strtoul(end, &end, 16);
    const unsigned long second = strtoul(end, &end, 16);
    switch (call) {
#ifdef SYS_poll // not on arm64, which has only ppoll
    case SYS_poll:
#endif
    case SYS_ppoll:
        return polls(first, second, fd);
    case SYS_read:
    case SYS_write:
    case SYS_readv:
    case SYS_writev:
    case SYS_recvfrom:
    case SYS_sendto:
    case SYS_recvmsg:
    case SYS_sendmsg:
        return static_cast<long>(first) == fd;
    default:
        return false;
    }
}

bool a_thread_waits_on(int fd)
{
    if (fd < 0)
        return false;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool waits = false;
    const long self = syscall(SYS_gettid);
    for (const dirent *e = readdir(tasks); e != nullptr && !waits; e = readdir(tasks)) {
        const long tid = strtol(e->d_name, nullptr, 10);
        if (tid > 0 && tid != self)
            waits = thread_waits_on(tid, fd);
    }
    closedir(tasks);
    return waits;
}
