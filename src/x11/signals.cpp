// The signals that end the run or stop it.
#include "signals.h"

#include <allegro.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

volatile std::sig_atomic_t stop_signal;
volatile std::sig_atomic_t suspend_signal;

// Every signal whose default action ends the process and that can come
// from outside while the program runs normally: each ends the run with the
// screen given back, then by the signal itself. (Faults such as SIGSEGV
// stay with Allegro's own handler.)
static const int ending[] = {SIGINT,  SIGTERM, SIGQUIT, SIGHUP,  SIGPIPE,   SIGUSR1,
                             SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
static_assert(sizeof ending / sizeof ending[0] == EndingActions().size());

// The signals that stop the process by default and can be caught.
static const int stopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A write into a pipe or socket that nobody reads any more raises SIGPIPE
// in the writer, and the write then fails with EPIPE: that failure is
// where the program looks (the dialogue's output, the X connection). Only
// a SIGPIPE sent by another process ends the run.
static bool own_broken_pipe(int sig, const siginfo_t *info)
{
    return sig == SIGPIPE && info->si_code == SI_USER && info->si_pid == getpid();
}

// Writes a notice on standard error only if it can take it at once: a
// terminal whose output is held, or a pipe nobody empties, must not keep
// the run from its end. A terminal that is gone fails the write at once.
static void say(const char *text, size_t n)
{
    pollfd err = {2, POLLOUT, 0};
    if (poll(&err, 1, 200) == 1 && (err.revents & POLLOUT) != 0) {
        if (write(2, text, n) < 0) {
            // nowhere left to say it; end all the same
        }
    }
}

// While the dialogue waits there is nothing to undo yet, but Allegro's
// background thread takes the X lock now and then, and its own handler,
// landing then, would abort the program. Give its notice and end by the
// signal.
static void on_dialogue_signal(int sig, siginfo_t *info, void *)
{
    if (own_broken_pipe(sig, info))
        return;
    static const char head[] = "Shutting down Allegro due to signal #";
    char notice[sizeof head + 3];
    size_t n = sizeof head - 1;
    memcpy(notice, head, n);
    if (sig >= 10)
        notice[n++] = static_cast<char>('0' + sig / 10);
    notice[n++] = static_cast<char>('0' + sig % 10);
    notice[n++] = '\n';
    say(notice, n);
    signal(sig, SIG_DFL);
    raise(sig); // the signal is not blocked in here: this ends the run
}

// Allegro's own handler cannot shut down while its X lock is held, which
// during the animation is most of the time; it then aborts, losing any
// pending output. So the frame loop takes these signals at a frame top.
static void on_picture_signal(int sig, siginfo_t *info, void *)
{
    if (!own_broken_pipe(sig, info))
        stop_signal = static_cast<std::sig_atomic_t>(sig);
}

static void catch_stopping(int sig);

// With its default action back, the signal stops the process as it would
// have without the program's handler (and, as then, does nothing in an
// orphaned process group); SIGCONT lets raise return.
static void stop_now(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
    // cppcheck-suppress unreachableCode ; a stop signal's raise returns once SIGCONT comes
    catch_stopping(sig);
}

// The kernel raises SIGTTIN or SIGTTOU itself when a background job reads
// or writes its terminal, and restarts the call after the handler: only a
// stop ends that, or it goes round for ever. The picture never touches the
// terminal; this is a message written before the screen is taken or after
// it is given back, so the stop is the plain one.
static void on_stop_signal(int sig, siginfo_t *info, void *)
{
    if (info->si_code == SI_KERNEL)
        stop_now(sig);
    else
        suspend_signal = static_cast<std::sig_atomic_t>(sig);
}

static void catch_signal(int sig, void (*handler)(int, siginfo_t *, void *), int flags)
{
    struct sigaction sa = {};
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | flags;
    sigaction(sig, &sa, nullptr);
}

static void catch_ending(void (*handler)(int, siginfo_t *, void *), int flags)
{
    for (int sig : ending)
        catch_signal(sig, handler, flags);
}

// SA_NODEFER: the stop raised from inside the handler takes effect there.
static void catch_stopping(int sig)
{
    catch_signal(sig, on_stop_signal, SA_RESTART | SA_NODEFER);
}

void catch_dialogue_signals()
{
    catch_ending(on_dialogue_signal, SA_NODEFER);
}

void catch_stop_signals()
{
    catch_ending(on_picture_signal, SA_RESTART);
    for (int sig : stopping)
        catch_stopping(sig);
}

// Leave the graphics mode, say why, and end as the signal would have.
void end_by_signal()
{
    const int sig = stop_signal;
    allegro_exit();
    fflush(stdout);
    char notice[64];
    const int n = snprintf(notice, sizeof notice, "ripples: shutting down on signal %d\n", sig);
    say(notice, static_cast<size_t>(n));
    signal(sig, SIG_DFL);
    raise(sig);
}

void stop_by_signal()
{
    const int sig = suspend_signal;
    suspend_signal = 0;
    stop_now(sig);
}

EndingActions ending_actions()
{
    EndingActions actions;
    for (size_t i = 0; i < actions.size(); i++)
        sigaction(ending[i], nullptr, &actions[i]);
    return actions;
}

void restore_ending_actions(const EndingActions &actions)
{
    for (size_t i = 0; i < actions.size(); i++)
        sigaction(ending[i], &actions[i], nullptr);
}
