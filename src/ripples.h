// The program's stages around the wave table: the dialogue, the display
// and its pages, and the frame loop.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>

struct BITMAP;
struct RGB;

// Dialogue: asks for the wave count and each wave's parameters.
void dialogue(FILE *in, FILE *out, FILE *err);

// Display: the 320 x 200 grey-ramp mode and its two pages.
extern BITMAP *page1;
extern BITMAP *page2;
extern BITMAP *active_page;
extern std::atomic<bool> close_requested; // set from Allegro's own thread
void catch_lost_display();
void grey_ramp(RGB *pal);
bool display_setup();
void flip_pages();

// Frame loop.
extern int p;                                  // animation flag: non-zero while running
extern volatile std::sig_atomic_t stop_signal; // set by a signal handler
void catch_dialogue_signals();
void catch_stop_signals();
void end_by_signal();
void advance_phases();
int fold_index(int c, float w);
float sample_at(int q, int c);
int pixel_sum(int rx, int ry);
int colour_index(int ht);
void render_plain(int *hts);
extern int ring_kernel; // 16-bit lane kernel: 0 portable, 1 SSSE3, 2 AVX2
int best_ring_kernel();
void prepare_render();
void render_fast(int16_t *hts); // the sums to 16 bits, enough for the colour
void frame_loop();
