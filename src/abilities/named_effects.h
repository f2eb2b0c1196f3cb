// Named visual effects. Provisional: nothing is shown until the effect
// spawners are built; the heal effect's sound pick already takes its draw.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/effects.h"

struct Unit;

void spawn_heal_effect(Vec2 point, Colour colour, bool with_sound);
void spawn_catapult_impact_effect(Vec2 point, float size, Colour colour, bool with_sound);
void spawn_teleport_in_effect(EffectSystem& list, const Unit& unit, int32_t group, double pan, float scale);
#include <string>

inline void spawn_named_effect(const std::string& /*key*/, float /*x*/, float /*y*/, float /*size*/) {}
inline void spawn_implosion_effect(float /*x*/, float /*y*/, float /*size_a*/, float /*size_b*/) {}
