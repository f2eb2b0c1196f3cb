// The chieftain's face, slot tooltip and portrait in the battle HUD.
#pragma once
#include <cstdint>

#include "render/draw_types.h"

void draw_chieftain_face(uint32_t seed, bool full, Vec3 position, float scale, Colour tint, bool centred);
void show_chieftain_slot_tooltip(Vec3 anchor);
void draw_chieftain_portrait();
