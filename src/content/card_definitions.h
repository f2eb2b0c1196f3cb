// Card attributes (rolled onto unit cards, in tiers) and enchantments (rolled
// onto chieftains), both as content rows. A card or chieftain stores per
// rolled row its index, the tier (card attributes) and one roll in 0..1 per
// modifier.
#pragma once

inline constexpr int card_attribute_definition_count = 10;
inline constexpr int enchantment_definition_count = 25;

// Rebuild game_content.card_attribute_definitions and enchantment_definitions.
void build_card_attribute_definitions();
void build_enchantment_definitions();
