// The flash check's verdict on the waves answered on standard input, for
// the tests' independent computation to compare with: one line
// "FLASHES RATE AREA", then each pixel's most changes counted in a second,
// column by column, as two hexadecimal digits each.
#include <cstdio>

#include "core/dialogue.h"
#include "core/flash.h"
#include "core/render.h"
#include "core/waves.h"

int main()
{
    FILE *quiet = fopen("/dev/null", "w");
    dialogue(stdin, quiet, quiet);
    build_tables();
    reset_phases();
    prepare_render();
    const Flashing f = flash_check();
    printf("%d %.1f %.4f\n", f.flashes ? 1 : 0, f.rate, f.area);
    const uint8_t *changes = flash_changes();
    for (int i = 0; i < scrw * scrh; i++)
        printf("%02x", changes[i]);
    printf("\n");
    return 0;
}
