// PROVISIONAL: every builder only empties or resets its table; the real
// builders replace this whole file.
#include "content/lore_tables.h"

#include "content/game_content.h"

void build_intro_slides() { game_content.intro_slides.clear(); }

void build_trait_keywords() { game_content.trait_keywords.clear(); }

void init_vendor_definitions() {
    for (VendorDefinition& row : game_content.vendor_definitions) row = VendorDefinition{};
}

void init_spell_definitions() {
    for (SpellDefinition& row : game_content.spell_definitions) row = SpellDefinition{};
}

void fill_enemy_chieftain_names() {
    game_content.enemy_chieftain_name_parts.clear();
    game_content.enemy_chieftain_epithets.clear();
}
