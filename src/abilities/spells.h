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
#include "state/ability_records.h"

struct SpellDefinition;
struct Unit;
enum class SpellKind : int32_t;

// The spell's slot is unlocked: its unlock attribute is a player attribute
// and not 0.
bool spell_unlocked(const SpellDefinition& spell);
// Casts a slot when it is unlocked and cooled down: a spell without a target
// at once, a targeted slot becomes the pending one (its cooldown starts with
// the placing click). Anything else does nothing and returns false, as does a
// spell whose kind has no cast.
bool cast_spell_slot(int32_t slot);
// The placing click: casts the pending targeted spell at the point, logs it
// for the achievements and starts its cooldown; then no spell is pending.
// False, and nothing cast, when none is or its kind has no cast.
bool cast_pending_spell(Vec2 battlefield_point);
// The effect of a spell of `kind` (the point is where a targeted one lands),
// without the slot's unlock, cooldown or log; false for a kind without a cast.
bool cast_spell_of_kind(SpellKind kind, Vec2 battlefield_point);
void cast_inferno();
void cast_well_of_despair(Vec2 battlefield_point);
void cast_blizzard(Vec2 battlefield_point);
// Releases, moves and lands the shards; stops the shared blizzard sound
// once no blizzard and no shard is left.
void update_blizzards(double dt);
// Area-query visitor of a landing shard: hurts and slows a live unit. Always
// true (the query goes on).
bool blizzard_shard_hit(Unit& unit, void* user);
void draw_blizzard_shards();
