#include "content/spell_definitions.h"

#include "content/game_content.h"

void init_spell_definitions() {
    auto& spells = game_content.spell_definitions;
    for (SpellDefinition& s : spells) s = SpellDefinition{};
    spells[0] = {attribute_inferno_spell, "inferno", 100.0f, false, ""};
    spells[1] = {attribute_black_hole_spell, "well-of-despair", 140.0f, true, "vfx-firestorm-placement"};
    spells[2] = {attribute_blizzard_spell, "blizzard", 120.0f, true, "vfx-blizzard-placement"};
}
