// Whether a thread of the program is held in a system call on a descriptor.
#pragma once

// True when another thread waits in a poll, read, write, send or receive
// on `fd`, as /proc shows it now.
bool a_thread_waits_on(int fd);
