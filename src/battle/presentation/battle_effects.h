// Helpers of the battlefield's effects.
#pragma once
#include <string>

#include "render/sprite_atlas.h"

// The atlas animation of `key`; an empty one (no frames) when it is missing.
const SpriteAnimation& find_battle_animation(const std::string& key);
// The lookup of the draw pass and the named effects: a missing name gets an
// empty entry, from which nothing is drawn. Not kept across frames, since a
// reloaded atlas would leave a kept reference dangling.
const SpriteAnimation& sprite_animation_named(const std::string& name);
// Effects show only outside headless runs and in the last update of a frame;
// the draws that go with them are taken anyway.
bool battle_effects_shown();
