// The battle HUD's per-tick timers and the vendor portraits. Provisional:
// the HUD is not built yet.
#pragma once
#include <cstdint>

#include "render/draw_types.h"

// Per presented battle tick. Provisional: does nothing until the HUD is built.
void update_hud_timers(double dt);
// A vendor's portrait, corner-anchored at `corner`, 72 units square.
// Provisional: until the HUD draws its vendors, the shaman's card art stands
// in for every vendor.
void draw_vendor_portrait(int32_t vendor, Vec3 corner);
