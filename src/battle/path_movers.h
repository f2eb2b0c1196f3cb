// Things that walk a fixed path (the base camp's walkers). Provisional: the
// record is empty until path movers are built; the game state already keeps
// the camp's paths.
#pragma once

struct PathMover {};
