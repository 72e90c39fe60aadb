// The shared-memory segment of the screen's X image: the owner's alone,
// and gone with the process whatever ends it.
//
// Allegro creates the segment itself (shmget with IPC_CREAT | 0777, in its
// X11 driver's image set-up) and removes it only when it destroys the
// image: a run ended by SIGKILL, by the X server's death or by any signal
// Allegro does not handle left a segment that any user could read and
// write. These two definitions in the program are found before the C
// library's and libXext's, so they take Allegro's calls as well.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "replacements.h"

using ShmGet = int (*)(key_t, size_t, int);
using ShmAttach = Bool (*)(Display *, XShmSegmentInfo *);

// No segment of this program's is open to other users.
extern "C" int shmget(key_t key, size_t size, int flags) noexcept
{
    static const ShmGet real = real_function<ShmGet>("shmget");
    return real(key, size, flags & ~0177); // read and write for the owner, nothing more
}

// Once the X server has attached the segment, mark it for removal: it
// stays for as long as someone has it attached, and goes when the last of
// them (this process, or the server when the connection closes) lets go.
extern "C" Bool XShmAttach(Display *dpy, XShmSegmentInfo *info)
{
    static const ShmAttach real = real_function<ShmAttach>("XShmAttach");
    const Bool sent = real(dpy, info);
    if (sent)
        XSync(dpy, False); // the server has handled the attach
    shmctl(info->shmid, IPC_RMID, nullptr);
    return sent;
}
