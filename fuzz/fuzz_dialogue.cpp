// Arbitrary bytes as the dialogue's standard input, then the synthesis of
// the waves they gave and two frames with a phase advance between them,
// drawn by both renderers, which must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dialogue.h"
#include "picture.h"
#include "render.h"
#include "support.h"
#include "waves.h"

namespace {

int plain[scrw * scrh];
int16_t quick[scrw * scrh];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zero_wave_table();
    FILE *in = open_bytes(data, size);
    FILE *sink = fopen("/dev/null", "w");
    dialogue(in, sink, sink);
    fclose(in);
    fclose(sink);
    if (nolines > maxwaves)
        abort();
    build_tables();
    reset_phases();
    prepare_render();
    for (int frame = 0; frame < 2; frame++) {
        render_plain(plain);
        render_fast(quick);
        for (int i = 0; i < scrw * scrh; i++)
            if (quick[i] != static_cast<int16_t>(plain[i]))
                abort();
        advance_phases();
    }
    return 0;
}
