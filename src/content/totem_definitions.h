// The 36 totem kinds as content rows (row index = totem kind). A row holds the
// card data: key (also the sprite name), rarity tier, power cost, the unit
// tags the totem needs to be offered, two behaviour flags and the formatters
// of the card description's placeholders. What a totem does is battle code.
#pragma once
#include <cstdint>
#include <string>

#include "content/attributes.h"

// The totem kinds: a row of totem_definitions, the variant of a totem card
// and of its unit, and the index of the battle's per-kind lists. Named after
// the rows' keys; 9 and 15 are unused rows without a key.
enum TotemKind : int32_t {
    totem_wolf = 0,
    totem_jade_snake = 1,
    totem_jackal = 2,
    totem_golden_idol = 3,
    totem_iron_snake = 4,
    totem_iron_drake = 5,
    totem_iron_bear = 6,
    totem_iron_eagle = 7,
    totem_bloodfeather = 8,
    totem_unused_9 = 9,
    totem_snake = 10,
    totem_drake = 11,
    totem_bear = 12,
    totem_desert_eagle = 13,
    totem_twilight_catcher = 14,
    totem_unused_15 = 15,
    totem_jade_drake = 16,
    totem_jade_bear = 17,
    totem_jade_eagle = 18,
    totem_amber_snake = 19,
    totem_amber_bear = 20,
    totem_amber_drake = 21,
    totem_amber_eagle = 22,
    totem_longtail_fox = 23,
    totem_scalecarved_totem = 24,
    totem_obsidian_beacon = 25,
    totem_orange_fish = 26,
    totem_crane = 27,
    totem_ram = 28,
    totem_silver_idol = 29,
    totem_ancient_idol = 30,
    totem_amethyst_idol = 31,
    totem_cobalt_drake = 32,
    totem_jade_wolf = 33,
    totem_obsidian_fox = 34,
    totem_bloodstone_snake = 35,
};
inline constexpr int32_t totem_kind_count = totem_bloodstone_snake + 1;

// Rebuilds game_content.totem_definitions.
void build_totem_definitions();

// Placeholder texts shared with the chieftain ability descriptions.
void format_percent_30(std::string& out, const AttributeTable* unit_attributes);  // "30%"
void format_number_3(std::string& out, const AttributeTable* unit_attributes);    // "3"
void format_number_2(std::string& out, const AttributeTable* unit_attributes);    // "2"
void format_percent_50(std::string& out, const AttributeTable* unit_attributes);  // "50%"
