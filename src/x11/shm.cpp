// The shared-memory segments of the screen's X image: the owner's alone,
// and gone with the process whatever ends it.
//
// Allegro creates its segment itself (shmget with IPC_CREAT | 0777, then
// shmat, then XShmAttach and a round trip, in its X11 driver's image
// set-up) and removes it only when it destroys the image: a run ended by
// SIGKILL, by the X server's death or by any signal Allegro does not handle
// left a segment that any user could read and write. These definitions in
// the program are found before the C library's, so they take Allegro's
// calls as well.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdint>

#include "x11/replacements.h"

using ShmGet = int (*)(key_t, size_t, int);
using ShmAt = void *(*)(int, const void *, int);

// No segment of this program's is open to other users.
extern "C" int shmget(key_t key, size_t size, int flags) noexcept
{
    static const ShmGet real = real_function<ShmGet>("shmget");
    return real(key, size, flags & ~0177); // read and write for the owner, nothing more
}

// A segment this process made is marked for removal as soon as it is
// attached here: it stays for as long as someone has it attached, and goes
// when the last of them (this process, or the X server when the connection
// closes) lets go. Linux lets the X server attach a segment already marked
// (where a system does not, the program's probe of the server finds its
// images do not arrive, and Allegro sends plain ones). Left unmarked is only
// the step from shmget to here, with no wait on the X server in it.
extern "C" void *shmat(int shmid, const void *address, int flags) noexcept
{
    static const ShmAt real = real_function<ShmAt>("shmat");
    void *at = real(shmid, address, flags);
    shmid_ds ds = {};
    if (reinterpret_cast<intptr_t>(at) != -1 && // shmat's failure value is (void *)-1
        shmctl(shmid, IPC_STAT, &ds) == 0 && ds.shm_cpid == getpid())
        shmctl(shmid, IPC_RMID, nullptr);
    return at;
}
