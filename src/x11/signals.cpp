// The signals that end the run or stop it.
#include "x11/signals.h"

#include <allegro.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "x11/waits_on.h"

volatile std::sig_atomic_t stop_signal;
volatile std::sig_atomic_t suspend_signal;

// Every signal whose default action ends the process and that can come
// from outside while the program runs normally, and with them every
// real-time one (SIGRTMIN to SIGRTMAX): each ends the run with the screen
// given back, then by the signal itself. SIGBUS, SIGTRAP and SIGSYS also
// come from faults of the program's own, which end it as before (see
// raised_by_fault); SIGSEGV, SIGFPE, SIGILL and SIGABRT, which only such
// faults raise, stay with Allegro's own handler.
static const int ending_named[] = {SIGINT,  SIGTERM, SIGQUIT,   SIGHUP,  SIGPIPE,   SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                   SIGPWR,  SIGIO,   SIGSTKFLT, SIGSYS,  SIGTRAP,   SIGBUS};

// The signals that stop the process by default and can be caught.
static const int stopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long the end may wait once an ending signal came.
static const time_t answer_seconds = 2;

static sigset_t ending;           // the signals above and the real-time ones
static sigset_t ignored_at_start; // ending signals ignored by whoever started the program: left so

// nohup, `trap '' SIG` and a shell's background job (SIGINT and SIGQUIT)
// start the program with ending signals ignored, and every program keeps
// them so. Noted before allegro_init, which catches some of them itself.
// The stops are caught whatever they were: their handler only gives the
// screen back before the stop.
void hold_ending_signals()
{
    sigemptyset(&ending);
    for (int sig : ending_named)
        sigaddset(&ending, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaddset(&ending, sig);
    sigemptyset(&ignored_at_start);
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction now = {};
        if (sigismember(&ending, sig) && sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            sigaddset(&ignored_at_start, sig);
    }
    // Allegro's set-up puts its own handler in for INT, TERM and QUIT, and
    // the connection's wrapper puts it back while Allegro is half made and
    // holds its X lock: that handler, landing then, aborts the program.
    // Held back, a signal waits for the dialogue's handling.
    sigprocmask(SIG_BLOCK, &ending, nullptr);
}

void release_ending_signals()
{
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

// A write into a pipe or socket that nobody reads any more raises SIGPIPE
// in the writer, and the write then fails with EPIPE: that failure is
// where the program looks (the dialogue's output, the X connection). Only
// a SIGPIPE sent by another process ends the run.
static bool own_broken_pipe(int sig, const siginfo_t *info)
{
    return sig == SIGPIPE && info->si_code == SI_USER && info->si_pid == getpid();
}

// The kernel marks a signal of a fault (a mapped file cut short, a
// breakpoint, a refused system call) with a positive si_code; one sent by
// a process has SI_USER, SI_QUEUE or SI_TKILL, all below zero or zero.
static bool raised_by_fault(int sig, const siginfo_t *info)
{
    return (sig == SIGBUS || sig == SIGTRAP || sig == SIGSYS) && info->si_code > 0;
}

// With its default action back, the signal ends the process at once: it
// alone is let through the mask of the handler that may be running, so no
// other ending signal comes first.
static void end_now(int sig)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    signal(sig, SIG_DFL);
    raise(sig);
    // cppcheck-suppress unreachableCode ; a raise the mask holds returns
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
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

// A notice of a head, the signal's number and a line end, put together
// without the C library's formatting, which a handler may not call.
static void say_with_number(const char *head, int sig)
{
    char notice[160]; // the longest head and three more
    size_t n = 0;
    for (; head[n] != '\0'; n++)
        notice[n] = head[n];
    if (sig >= 10)
        notice[n++] = static_cast<char>('0' + sig / 10);
    notice[n++] = static_cast<char>('0' + sig % 10);
    notice[n++] = '\n';
    say(notice, n);
}

// While the dialogue waits there is nothing to undo yet, but Allegro's
// background thread takes the X lock now and then, and its own handler,
// landing then, would abort the program. Give its notice and end by the
// signal; a second ending signal waits in the mask and never comes in.
static void on_dialogue_signal(int sig, siginfo_t *info, void *)
{
    if (raised_by_fault(sig, info))
        end_now(sig);
    else if (!own_broken_pipe(sig, info)) {
        say_with_number("Shutting down Allegro due to signal #", sig);
        end_now(sig);
    }
}

static sem_t ending_came; // posted by the first ending signal while animating
static int display_fd = -1;

// The ending signal came, but the end has not come for answer_seconds.
// Where a thread waits on the X connection the server is paused, or hangs,
// and the frame loop, or Allegro's shutdown, waits in Xlib for its answer
// while holding the X lock: nothing more can be given back without it;
// once the server goes on, it drops the program's window and its grabs
// with the connection. Otherwise something else holds the run up (a long
// reading of Allegro's configuration): the display is not to blame.
static void *watch_the_end(void *)
{
    while (sem_wait(&ending_came) != 0) {
    }
    timespec left = {answer_seconds, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    if (a_thread_waits_on(display_fd))
        say_with_number("ripples: the X display does not answer; shutting down on signal ", stop_signal);
    else
        say_with_number("ripples: the run did not come to its end in 2 s, though the X display answers; "
                        "shutting down on signal ",
                        stop_signal);
    end_now(stop_signal);
    return nullptr;
}

// Allegro's own handler cannot shut down while its X lock is held, which
// during the animation is most of the time; it then aborts, losing any
// pending output. So the frame loop takes these signals at a frame top:
// the first that comes ends the run, and a thread of its own bounds the
// wait for that (sem_post is safe in a handler).
static void on_picture_signal(int sig, siginfo_t *info, void *)
{
    if (raised_by_fault(sig, info)) {
        end_now(sig);
    } else if (!own_broken_pipe(sig, info) && stop_signal == 0) {
        stop_signal = static_cast<std::sig_atomic_t>(sig);
        sem_post(&ending_came);
    }
}

// The watching thread holds every signal, so that each still comes to the
// main thread; a small stack of its own, so that it starts under a tight
// limit on the address space.
static bool start_watching_the_end()
{
    sem_init(&ending_came, 0, 0);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t watcher;
    const int error = pthread_create(&watcher, &attr, watch_the_end, nullptr);
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error == 0)
        return true;
    fflush(stdout);
    fprintf(stderr, "ripples: cannot start a thread: %s\n", strerror(error));
    return false;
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
// it is given back, so the stop is the plain one. It is told apart by what
// it is: a terminal's stop from the kernel while the program's process
// group is not the terminal's foreground one. Ctrl+Z typed at the terminal
// (SIGTSTP, from the kernel too, to the foreground) and every stop sent
// with kill give the screen back first. With no terminal to ask, the
// kernel's own SIGTTIN or SIGTTOU can only be that access.
static bool background_terminal_access(int sig, const siginfo_t *info)
{
    if (sig == SIGTSTP || info->si_code != SI_KERNEL)
        return false;
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0)
        return true;
    const pid_t foreground = tcgetpgrp(tty);
    close(tty);
    return foreground != getpgrp();
}

static void on_stop_signal(int sig, siginfo_t *info, void *)
{
    if (background_terminal_access(sig, info))
        stop_now(sig);
    else
        suspend_signal = static_cast<std::sig_atomic_t>(sig);
}

// A SIGCONT undoes a stop not yet taken, as it does without the handler:
// TSTP then CONT leaves the program running.
static void on_continue(int, siginfo_t *, void *)
{
    suspend_signal = 0;
}

static bool is_stopping(int sig)
{
    return std::any_of(std::begin(stopping), std::end(stopping), [sig](int s) { return s == sig; });
}

// Held while the handler of `sig` runs. Every ending signal, so that the
// first of two that come together is the one that counts. A stop and
// SIGCONT hold each other, so that the one that came last is the one that
// counts: a SIGCONT let into a stop's handler before it notes the stop
// (a process that was not run between the two, on a busy machine) would
// be undone by the note, and the stop taken for good.
static sigset_t held_in_handler(int sig)
{
    sigset_t held = ending;
    if (sig == SIGCONT) {
        for (int s : stopping)
            sigaddset(&held, s);
    } else if (is_stopping(sig)) {
        sigaddset(&held, SIGCONT);
    }
    return held;
}

// An ending signal ignored at start stays ignored, whatever Allegro's
// set-up put in since.
static void catch_signal(int sig, void (*handler)(int, siginfo_t *, void *), int flags)
{
    struct sigaction sa = {};
    if (sigismember(&ignored_at_start, sig)) {
        sa.sa_handler = SIG_IGN;
    } else {
        sa.sa_sigaction = handler;
        sa.sa_flags = SA_SIGINFO | flags;
    }
    sa.sa_mask = held_in_handler(sig);
    sigaction(sig, &sa, nullptr);
}

static void catch_ending(void (*handler)(int, siginfo_t *, void *), int flags)
{
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&ending, sig))
            catch_signal(sig, handler, flags);
}

// SA_NODEFER: the stop raised from inside the handler takes effect there.
static void catch_stopping(int sig)
{
    catch_signal(sig, on_stop_signal, SA_RESTART | SA_NODEFER);
}

void catch_dialogue_signals()
{
    catch_ending(on_dialogue_signal, 0);
}

bool catch_stop_signals(int display_connection)
{
    display_fd = display_connection;
    if (!start_watching_the_end())
        return false;
    catch_ending(on_picture_signal, SA_RESTART);
    for (int sig : stopping)
        catch_stopping(sig);
    catch_signal(SIGCONT, on_continue, SA_RESTART);
    return true;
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
    end_now(sig);
}

// The stop is raised with the signal held, and let in only if no SIGCONT
// came in the meantime: a SIGCONT drops a stop the kernel holds, and one
// that came before the raise is seen here.
void stop_by_signal()
{
    const int sig = suspend_signal;
    if (sig == 0)
        return; // continued before the stop was taken
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    signal(sig, SIG_DFL);
    raise(sig);
    // cppcheck-suppress unreachableCode ; a raise the mask holds returns
    if (suspend_signal == 0)
        signal(sig, SIG_IGN); // continued since: drops the stop held
    suspend_signal = 0;
    sigprocmask(SIG_UNBLOCK, &held, nullptr); // the stop, if it is still held
    catch_stopping(sig);
}

EndingActions ending_actions()
{
    EndingActions before = {};
    sigprocmask(SIG_BLOCK, nullptr, &before.mask);
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&ending, sig))
            sigaction(sig, nullptr, &before.actions[static_cast<size_t>(sig)]);
    return before;
}

void restore_ending_actions(const EndingActions &before)
{
    sigprocmask(SIG_BLOCK, &ending, nullptr); // none lands between two handlings
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&ending, sig))
            sigaction(sig, &before.actions[static_cast<size_t>(sig)], nullptr);
    sigprocmask(SIG_SETMASK, &before.mask, nullptr);
}
