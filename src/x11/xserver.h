// What the X server offers, asked on a short connection of our own before
// Allegro sets its mode: is it a Wayland compositor's Xwayland, can it
// read this process's shared memory, can it scale the picture.
#pragma once

struct XServerFacts {
    bool xwayland = false;     // the X server of a Wayland compositor
    bool shared_memory = true; // images sent through MIT-SHM arrive intact
    // An 8-bit default visual whose colours a palette cannot set (TrueColor,
    // StaticColor, DirectColor, StaticGray): its class, else nullptr.
    const char *fixed_8_bit_visual = nullptr;
    bool render = false; // the server may scale the picture (RENDER)
};

XServerFacts probe_x_server();

// From here on Allegro is told the server has no MIT-SHM, so it sends its
// images with plain XPutImage requests.
void refuse_shared_memory();
