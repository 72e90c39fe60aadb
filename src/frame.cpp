// The frame loop: key poll, phase advance, pixel sums, flip.
#include <allegro.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "ripples.h"
#include "waves.h"

int p;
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

// Only the first ten slots move; slots 10-14 keep offset 0 for the run.
void advance_phases()
{
    for (int i = 0; i < 10; i++) {
        const double w = phasas[i];
        x[i] = trunc_int(double(x[i]) - double(wavespeeds[i]));
        if (double(x[i]) >= w)
            x[i] = trunc_int(double(x[i]) - w);
        if (x[i] < 0)
            x[i] = trunc_int(w); // set to the wrap length, not raised by it
    }
}

// Fold an unfolded sample index back into 0..w, largest step first.
int fold_index(int c, float w)
{
    const double wd = w;
    if (3.0 * wd < c)
        c = trunc_int(c - 3.0 * wd);
    if (2.0 * wd < c)
        c = trunc_int(c - 2.0 * wd);
    if (c > wd)
        c = trunc_int(c - wd);
    return c;
}

// An index the fold leaves outside the table (one past its end, or beyond
// the fold's reach) reads entry 0, which holds the wave's zero crossing.
float sample_at(int q, int c)
{
    return (c >= 0 && c < nosamples) ? lines[q][c] : lines[q][0];
}

// The sum is truncated after every wave, so the waves' order matters.
int pixel_sum(int rx, int ry)
{
    int ht = 0;
    for (int q = 0; q < nolines; q++) {
        const int c = trunc_int(double(x[q]) + double(dists[q][rx][ry]));
        ht = trunc_int(double(ht) + double(sample_at(q, fold_index(c, phasas[q]))));
    }
    return ht;
}

// ht + 128 without signed overflow; only its low 8 bits reach the screen.
int colour_index(int ht)
{
    return static_cast<int>(static_cast<unsigned>(ht) + 128u);
}

// Pixel sums of the whole frame, column by column: hts[rx * scrh + ry].
void render_plain(int *hts)
{
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            hts[rx * scrh + ry] = pixel_sum(rx, ry);
}

// clear_keybuf leaves key[] alone on some platforms; the loop needs every
// key state reset, so that a held key counts again only on auto-repeat.
static void reset_keys()
{
    clear_keybuf();
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
}

static void draw_frame(BITMAP *page)
{
    static int16_t hts[scrw * scrh];
    render_fast(hts);
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            putpixel(page, rx, ry, colour_index(hts[rx * scrh + ry]));
}

void frame_loop()
{
    for (;;) {
        if (key[KEY_ESC] || close_requested || stop_signal)
            break;
        if (key[KEY_P])
            p = p ? 0 : 1;
        reset_keys();
        clear(active_page);
        if (p)
            advance_phases();
        draw_frame(active_page);
        flip_pages();
    }
}
