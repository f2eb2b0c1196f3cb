// The nine chieftain abilities as content: cooldowns and the placeholder
// texts of their descriptions. PROVISIONAL: only the record and a builder
// that resets it; the chieftain-ability work fills in both.
#pragma once

#include "content/content_definition.h"

struct ChieftainAbilityDef {
    float cooldown = 1.0f;  // seconds
    PlaceholderMap placeholders;  // "value1" to "value4"
};

inline constexpr int chieftain_ability_count = 9;

// Rebuilds game_content.chieftain_abilities.
void build_chieftain_abilities();

// Provisional: no ability fires yet.
void update_chieftain_ability(double dt);
// A live chieftain fights in the battle (alive, not dying, not walking in).
bool is_chieftain_alive();
