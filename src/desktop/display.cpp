// The page the next frame goes into, and the factors it is drawn at.
#include "desktop/display.h"

BITMAP *active_page;

Factors drawn_scale(const Drawing &drawing)
{
    return drawing.show_columns != nullptr ? Factors{1, 1} : drawing.k;
}
