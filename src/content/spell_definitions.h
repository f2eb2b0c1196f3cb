// The three spells: the attribute that unlocks each, its cooldown, and
// whether it is cast at a point the player picks. A spell's slot is its row
// in the table and its place on the spell bar.
#pragma once
#include <cstdint>
#include <string>

#include "platform/input.h"  // spell_slot_count, one cast action per slot

// What a spell does when cast; each kind has its own cast in the battle's
// abilities. `none` is a row that casts nothing.
enum class SpellKind : int32_t { none = 0, inferno = 1, well_of_despair = 2, blizzard = 3 };

struct SpellDefinition {
    int32_t unlock_attribute = 0;
    std::string key;
    float cooldown = 0.0f;
    bool needs_target = false;
    std::string placement_effect;
    SpellKind kind = SpellKind::none;
};

inline constexpr int32_t spell_slot_inferno = 0;
inline constexpr int32_t spell_slot_well_of_despair = 1;
inline constexpr int32_t spell_slot_blizzard = 2;
// The pending slot when no targeted spell waits for its point.
inline constexpr int32_t spell_slot_none = spell_slot_count;

// Rebuilds game_content.spell_definitions.
void init_spell_definitions();
