// A terrain map read from Tiled files at start-up. PROVISIONAL: an empty
// record; the Tiled map reader owns and fills it in.
#pragma once

struct TiledMap {};
