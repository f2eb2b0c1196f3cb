// How each attribute kind is rounded, shown and grouped. The attribute
// formula rounds with it, the description and card screens format values with
// it, and the auto-player's strategies read the category.
#pragma once
#include <cstdint>

enum AttributeCategory : int32_t {
    attribute_category_other = 0,
    attribute_category_offensive = 1,
    attribute_category_defensive = 2,
};

struct AttributeInfo {
    uint8_t round_to_integer = 0;  // rounded half away from zero after the formula
    uint8_t percent = 0;           // shown as value x 100 followed by "%"
    uint8_t on_off = 0;            // effect lines read "unlocks" / "locks"
    uint8_t rarity_unlock = 0;     // effect lines read "unlocks" and a rarity name
    uint8_t lower_is_better = 0;   // a decrease is the good direction
    uint8_t hidden_in_stat_lists = 0;
    int32_t category = attribute_category_other;
    uint8_t alternate_description = 0;  // the line is the attribute's own description
};

// Writes all 121 rows of game_content.attribute_info_table.
void init_attribute_info();
