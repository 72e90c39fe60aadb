// Arbitrary bytes as the dialogue's standard input, then what the program
// does next: the synthesis of the waves they gave, the phase reset, and two
// frames with a phase advance between them, drawn by both renderers, which
// must agree: on every pixel of the first frame, and on every seventh
// pixel of the second.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dialogue.h"
#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"
#include "support.h"

namespace {

constexpr int npix = scrw * scrh;
constexpr int stride = 7; // the second frame's sample: a prime, so it meets every row and column

// What the dialogue stored: the count and the entered parameters.
struct Entered {
    int count;
    float amp[maxwaves], num[maxwaves], speed[maxwaves], cx[maxwaves], cy[maxwaves];
};

Entered read_dialogue(const uint8_t *data, size_t size)
{
    zero_wave_table();
    FILE *in = open_bytes(data, size);
    FILE *sink = fopen("/dev/null", "w");
    dialogue(in, sink, sink);
    fclose(in);
    fclose(sink);
    if (nolines > maxwaves)
        abort();
    Entered e{};
    e.count = nolines;
    std::memcpy(e.amp, amps, sizeof amps);
    std::memcpy(e.num, nums, sizeof nums);
    std::memcpy(e.speed, wavespeeds, sizeof wavespeeds);
    std::memcpy(e.cx, xpos, sizeof xpos);
    std::memcpy(e.cy, ypos, sizeof ypos);
    return e;
}

void compare_frame(int step)
{
    static int plain[npix];
    static int16_t quick[npix];
    render_fast(quick);
    if (step == 1) {
        render_plain(plain);
        for (int i = 0; i < npix; i++)
            if (quick[i] != static_cast<int16_t>(plain[i]))
                abort();
        return;
    }
    for (int i = 0; i < npix; i += step)
        if (quick[i] != static_cast<int16_t>(pixel_sum(i / scrh, i % scrh)))
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The frames depend on the entered waves alone: answers that enter the
    // same waves as the input before (bit for bit) have been drawn already.
    static Entered last;
    static bool drawn = false;
    const Entered entered = read_dialogue(data, size);
    if (drawn && std::memcmp(&entered, &last, sizeof entered) == 0)
        return 0;
    last = entered;
    drawn = true;

    build_tables();
    reset_phases();
    prepare_render();
    compare_frame(1);
    advance_phases();
    compare_frame(stride);
    return 0;
}
