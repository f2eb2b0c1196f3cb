// The HUD's spell bar: a button for each unlocked spell with its cooldown
// shading, its tooltip and its key hint; a click casts the spell.
#pragma once
#include <cstdint>

// The HUD's row of unlocked spell buttons; true when it consumed the event.
bool draw_spell_bar(int32_t event);
