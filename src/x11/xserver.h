// What the X server offers, asked on a short connection of our own before
// Allegro sets its mode: is it a Wayland compositor's Xwayland, and can it
// read this process's shared memory.
#pragma once

struct XServerFacts {
    bool xwayland = false;     // the X server of a Wayland compositor
    bool shared_memory = true; // images sent through MIT-SHM arrive intact
};

XServerFacts probe_x_server();

// From here on Allegro is told the server has no MIT-SHM, so it sends its
// images with plain XPutImage requests.
void refuse_shared_memory();
