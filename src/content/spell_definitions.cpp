/*
 * Fills the spell table, one entry per slot, pairing each spell's attribute and name with its
 * numbers, placement effect and kind.
 */
#include "content/spell_definitions.h"

#include "content/game_content.h"

void init_spell_definitions() {
    auto& spells = game_content.spell_definitions;
    // Resetting every slot first leaves those not assigned below at their defaults.
    for (SpellDefinition& s : spells) s = SpellDefinition{};
    spells[spell_slot_inferno] = {attribute_inferno_spell, "inferno", 100.0f, false, "", SpellKind::inferno};
    spells[spell_slot_well_of_despair] = {attribute_black_hole_spell, "well-of-despair", 140.0f, true,
                                          "vfx-firestorm-placement", SpellKind::well_of_despair};
    spells[spell_slot_blizzard] = {attribute_blizzard_spell, "blizzard", 120.0f, true, "vfx-blizzard-placement",
                                   SpellKind::blizzard};
}
