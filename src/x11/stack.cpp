#include "x11/stack.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

// The run needs between 32 and 36 KB of stack (measured: 36 KB runs, 32 KB
// dies by SIGSEGV); twice that is the least it takes. glibc makes each
// thread's stack as large as the stack limit at start, so a small limit
// also starves Allegro's thread and the connect deadline's.
static const rlim_t least = 64 * 1024;
static const rlim_t usual = 8 * 1024 * 1024; // Linux's default limit

bool enough_stack(FILE *err)
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur >= least)
        return true;
    if (limit.rlim_max < least) {
        // Into an unbuffered stream fprintf formats through 8 KB of stack,
        // more than a small limit leaves once the kernel's random offset of
        // up to 8 KB and the environment are taken: the line is made here.
        char line[128];
        snprintf(line, sizeof line,
                 "ripples: the stack limit of %lu KB is too small; it needs %lu KB (ulimit -s %lu or more)\n",
                 static_cast<unsigned long>(limit.rlim_max / 1024), static_cast<unsigned long>(least / 1024),
                 static_cast<unsigned long>(least / 1024));
        fputs(line, err);
        return false;
    }
    // The main thread's stack grows up to the limit as it is when it grows;
    // threads are made at the default size, set here.
    limit.rlim_cur = std::min(limit.rlim_max, usual);
    setrlimit(RLIMIT_STACK, &limit);
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_setstacksize(&attr, limit.rlim_cur);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
    return true;
}
