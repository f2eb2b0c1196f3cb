// Helpers of the battlefield's effects.
#pragma once
#include <string>

#include "render/sprite_atlas.h"

// The atlas animation of `key`; an empty one (no frames) when it is missing.
const SpriteAnimation& find_battle_animation(const std::string& key);
// Effects show only outside headless runs and in the last update of a frame;
// the draws that go with them are taken anyway.
bool battle_effects_shown();
