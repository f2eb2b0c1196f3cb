// The 36 totem kinds as content rows (row index = totem kind). A row holds the
// card data: key (also the sprite name), rarity tier, power cost, the unit
// tags the totem needs to be offered, two behaviour flags and the formatters
// of the card description's placeholders. What a totem does is battle code.
#pragma once
#include <string>

#include "content/attributes.h"

inline constexpr int totem_definition_count = 36;

// Rebuilds game_content.totem_definitions.
void build_totem_definitions();

// Placeholder texts shared with the chieftain ability descriptions.
void format_percent_30(std::string& out, const AttributeTable* unit_attributes);  // "30%"
void format_number_3(std::string& out, const AttributeTable* unit_attributes);    // "3"
void format_number_2(std::string& out, const AttributeTable* unit_attributes);    // "2"
void format_percent_50(std::string& out, const AttributeTable* unit_attributes);  // "50%"
