// Where the battlefield is seen from: the terrain of the current zone and the
// stereo pan of a sound by its x. Provisional: the view (origin, slide,
// front scroll, zoom rule) is not built yet.
#pragma once
#include "content/tiled_map.h"

// The terrain map of the current zone; the title screen and the cards view
// show the first terrain. A missing key yields an empty map entry.
TiledMap& current_terrain_map();
// Pan of a sound at world x, -1 .. 1. Provisional: always centred (0).
double stereo_pan_for_x(float x);
