// The player's three spells: the inferno (the fireball fires by itself,
// faster and stronger, for 5 s), the well of despair (a well that pulls
// enemies in for 4 s) and the blizzard (55 ice shards raining around a point
// over 5.5 s, each hurting and slowing what it lands on). Each slot is
// unlocked by a player attribute and has its own cooldown; the two targeted
// spells wait for a click on the field. The HUD's spell bar that casts them
// is ui/hud/spell_bar.
#pragma once
#include <cstdint>

#include "platform/math.h"

struct SpellDefinition;
struct Unit;

// A well of despair at a field point (pixels); the battle tick ages it and
// stops its sound after 4 s, unit movement pulls enemies toward it.
// Seconds a well of despair pulls before it closes.
inline constexpr float well_life_seconds = 4;

struct Well {
    float x = 0, y = 0;
    float age = 0;       // seconds
    int32_t sound = 0;   // its looping sound instance, 0 none
};

// One blizzard: releases a shard every 0.1 s until `total` are out.
struct Blizzard {
    float target[2] = {0, 0};  // the clicked point
    float clock = 0;           // seconds since the cast
    int32_t released = 0;
    int32_t total = 55;
};

// A falling shard: flies at 300 px/s from 400 px above (and 100 px left of)
// its landing point.
struct BlizzardShard {
    float position[2] = {0, 0};
    float target[2] = {0, 0};
    float heading = 0;  // radians
    float age = 0;      // seconds
};

// The spell's slot is unlocked: its unlock attribute is a player attribute
// and not 0.
bool spell_unlocked(const SpellDefinition& spell);
// Casts slot 0..2 when it is unlocked and cooled down: the inferno at once,
// a targeted slot becomes the pending one (its cooldown starts with the
// placing click). Anything else does nothing.
void cast_spell_slot(int32_t slot);
void cast_well_of_despair(Vec2 battlefield_point);
void cast_blizzard(Vec2 battlefield_point);
// Releases, moves and lands the shards; stops the shared blizzard sound
// once no blizzard and no shard is left.
void update_blizzards(double dt);
// Area-query visitor of a landing shard: hurts and slows a live unit. Always
// true (the query goes on).
bool blizzard_shard_hit(Unit& unit, void* user);
void draw_blizzard_shards();
