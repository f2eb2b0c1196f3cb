// Where the battlefield is seen from. The view is 960 x zoom by 540 x zoom
// world pixels; level L's field is one view wide, and 20 fields form a terrain
// zone. This module places the view on the current field (with the eased
// slide between levels and the scroll that follows the front line), and
// answers what depends on that place: the cursor's world point, the stereo pan
// of a sound, the terrain map on show, and the warband's power in the camp.
#pragma once
#include <cstdint>

#include "content/tiled_map.h"
#include "platform/math.h"

// The view's centre in world pixels and the camera depth.
struct BattlefieldOrigin {
    double x = 0;
    double y = 0;
    double depth = -10;
};

// The view's width in world pixels (and one level field's width): 960 x zoom.
double battlefield_view_width();
// The view's height in world pixels: 540 x zoom.
double battlefield_view_height();

// The centre of the current field plus the front scroll, with the slide of
// the last 2 s before a level change. Entering a new terrain zone upward
// slides only with `ease` (the zone fade covers the jump otherwise).
BattlefieldOrigin battlefield_origin(bool ease);

// Moves the front scroll toward the fight: the allied front edge stays 35 px
// inside the view, the scroll never passes the margin of a camera-anchored
// unit and is not negative while the warband walks in. It moves the field
// walls and the spawn points, so it runs in every battle tick.
void camera_follow_front(double dt);

// One step of a critically damped follow with a smoothing time of 1 s: moves
// `value` toward `target`, carrying `velocity` between steps. The zoom and the
// front scroll glide with it.
void smooth_follow_step(float& value, float& velocity, float target, double dt);

// The zoom for a save that has reached `max_level`: 1.0 up to level 80, one
// tenth more per 20 levels from 81, at most 1.6.
float zoom_for_max_level(int32_t max_level);

// The battlefield point under the mouse cursor, in world pixels.
Vec2 world_to_screen();

// The pan of a sound at world x: the offset from the view centre in view
// widths, so the view's edges give -0.5 and 0.5; clamped to -1 .. 1.
double stereo_pan_for_x(float x);

// The terrain map of the current zone; the title screen and the cards view
// show the first terrain. A missing key yields an empty map entry.
TiledMap& current_terrain_map();
// Half the current terrain map's height in pixels: the fields' vertical centre.
double terrain_centre_y();

// The power the placed camp units use: a unit's power cost truncated, a
// totem's power cost times its totem kind's power factor, rounded half away
// from zero.
uint32_t warband_power();
