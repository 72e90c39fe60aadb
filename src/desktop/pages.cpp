/*
 * Keeps the page state the display and frame loop share; while show_page_columns is set,
 * drawn_scale ignores picture_scale.
 */
#include "desktop/pages.h"

BITMAP *active_page;
bool scaled_picture;
Factors picture_scale = {1, 1};
void (*show_page_columns)(BITMAP *page, int x, int w);

Factors drawn_scale()
{
    return show_page_columns != nullptr ? Factors{1, 1} : picture_scale;
}
