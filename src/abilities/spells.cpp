// Provisional: cooldown bookkeeping only, no spell effects yet.
#include "abilities/spells.h"

#include "battle/game_state.h"

bool spell_ready(int32_t slot) {
    static const AttributeKind unlock[3] = {attribute_none, attribute_none, attribute_none};
    if (slot < 0 || slot > 2) return false;
    if (unlock[slot] != attribute_none && game_state.player_attributes[unlock[slot]].value == 0) return false;
    return true;
}

bool spell_needs_target(int32_t slot) { return slot == 1 || slot == 2; }

void cast_spell_slot(int32_t slot) {
    if (!spell_ready(slot)) return;
    if (spell_needs_target(slot))
        game_state.pending_spell_slot = slot;
    else
        game_state.spell_cooldown_timers[slot] = 0;
}

void update_blizzards(double) {}

void cast_well_of_despair(Vec2) {}
void cast_blizzard(Vec2) {}
