// The static-frame floor: a prepared frame put on the window at 70 Hz with
// nothing computed, the least any animation can cost on X.
//
// Usage: floor [K], the image 320K x 200K.
#include "bare_x.h"

int main(int argc, char **argv)
{
    return bare_x_main(argc, argv, "floor", false);
}
