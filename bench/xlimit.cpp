// The frame written anew each tick: a 320 x 200 frame of colour indices,
// computed once, turned through the grey look-up into the shared image
// (each picture pixel a K x K block) before every put.
//
// Usage: xlimit [K], the image 320K x 200K.
#include "bare_x.h"

int main(int argc, char **argv)
{
    return bare_x_main(argc, argv, "xlimit", true);
}
