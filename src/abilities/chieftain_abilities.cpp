// PROVISIONAL: resets the nine abilities to their defaults only; the real
// builder replaces this whole file.
#include "abilities/chieftain_abilities.h"

#include "battle/game_state.h"
#include "battle/units.h"
#include "content/game_content.h"

void build_chieftain_abilities() {
    for (ChieftainAbilityDef& ability : game_content.chieftain_abilities) ability = ChieftainAbilityDef{};
}

void update_chieftain_ability(double) {}

bool is_chieftain_alive() {
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!unit_is_live(unit) || unit.entering) continue;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        if (definition && definition->kind == unit_kind_chieftain) return true;
    }
    return false;
}
