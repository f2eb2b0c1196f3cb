// The player's three spells as the input handlers see them. Provisional: the
// spells themselves (effects, damage, areas) are not built yet; these keep
// the cooldown and targeting rules the input code relies on.
#pragma once
#include <cstdint>

#include "platform/math.h"

// Provisional: empty until the spells are built; the game state already keeps
// their lists.
struct Blizzard {};
struct BlizzardShard {};

// A well of despair: pulls enemies toward its centre (pixels) within its
// radius (metres) for 4 s; the battle tick ages it.
struct Well {
    float x = 0, y = 0;
    float radius = 0;
    float age = 0;       // seconds
    int32_t sound = 0;   // its looping sound instance, 0 none
};

// Provisional: no shards fall yet.
void update_blizzards(double dt);

// Casts slot 0..2 when unlocked and cooled down, or makes it the pending targeted spell.
void cast_spell_slot(int32_t slot);
void cast_well_of_despair(Vec2 battlefield_point);
void cast_blizzard(Vec2 battlefield_point);
// The slot's unlock attribute is not 0 and its timer has reached its cooldown.
bool spell_ready(int32_t slot);
// Slots 1 (well of despair) and 2 (blizzard) wait for a point on the field.
bool spell_needs_target(int32_t slot);
