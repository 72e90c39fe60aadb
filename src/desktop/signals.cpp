// Interrupt, termination and quit signals.
#include "signals.h"

#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

volatile std::sig_atomic_t stop_signal;

// Allegro's own handler cannot shut down while its X lock is held, which
// during the animation is most of the time; it then aborts, losing any
// pending output. So the frame loop takes these signals at a frame top.
static void on_stop_signal(int sig)
{
    stop_signal = static_cast<std::sig_atomic_t>(sig);
}

// While the dialogue waits there is nothing to undo yet, but Allegro's
// background thread takes the X lock now and then, and a signal landing
// then would abort the program. Give its notice and end by the signal.
static void on_dialogue_signal(int sig)
{
    static const char head[] = "Shutting down Allegro due to signal #";
    char notice[sizeof head + 3];
    size_t n = sizeof head - 1;
    memcpy(notice, head, n);
    if (sig >= 10)
        notice[n++] = static_cast<char>('0' + sig / 10);
    notice[n++] = static_cast<char>('0' + sig % 10);
    notice[n++] = '\n';
    if (write(2, notice, n) < 0) {
        // nowhere left to say it; end all the same
    }
    raise(sig); // the handler is reset and the signal not blocked: this ends the run
}

static void catch_signals(void (*handler)(int), int flags)
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    for (int sig : {SIGINT, SIGTERM, SIGQUIT})
        sigaction(sig, &sa, nullptr);
}

void catch_dialogue_signals()
{
    catch_signals(on_dialogue_signal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
}

void catch_stop_signals()
{
    catch_signals(on_stop_signal, SA_RESTART);
}

// Leave the graphics mode, say why, and end as the signal would have.
void end_by_signal()
{
    const int sig = stop_signal;
    allegro_exit();
    fflush(stdout);
    fprintf(stderr, "ripples: shutting down on signal %d\n", sig);
    signal(sig, SIG_DFL);
    raise(sig);
}
