// The intro of a new game (game mode 2): each slide is an animated picture of
// up to three layers with an outlined caption, and a slider sets the volume
// of the intro music. The slide timer and the skips live with the screen flow
// (ui_root.h); this only draws the slide of intro_state.slide_index.
#pragma once
#include <cstdint>

// True when the slider took the event or the mouse lies over the slider's
// strip in the top-right corner, so a click there never skips a slide.
bool draw_intro_slideshow(int32_t event);
