// The chieftain abilities' table: one row per bloodline with the ability's
// cooldown and the values its description shows. The abilities themselves
// act in the battle (abilities/chieftain_abilities).
#pragma once

#include "content/content_definition.h"

struct ChieftainAbilityDef {
    float cooldown = 1.0f;        // seconds the ability clock must reach
    PlaceholderMap placeholders;  // "value1" to "value4" of the description
};

inline constexpr int chieftain_ability_count = 9;

// Rebuilds game_content.chieftain_abilities.
void build_chieftain_abilities();
