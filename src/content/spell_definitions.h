// The three spells: the attribute that unlocks each, its cooldown, and
// whether it is cast at a point the player picks.
#pragma once
#include <cstdint>
#include <string>

struct SpellDefinition {
    int32_t unlock_attribute = 0;
    std::string key;
    float cooldown = 0.0f;
    bool needs_target = false;
    std::string placement_effect;
};

inline constexpr int spell_definition_count = 3;

// Rebuilds game_content.spell_definitions.
void init_spell_definitions();
