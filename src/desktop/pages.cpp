/*
 * Storage for the shared drawing state: null page and unscaled until set.
 */
#include "pages.h"

BITMAP *active_page;
bool scaled_picture;
Factors picture_scale = {1, 1};
