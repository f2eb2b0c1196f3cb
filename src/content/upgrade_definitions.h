// The upgrade table: the 201 rows that the six vendors sell, the seven unit
// unlocks that the level milestones grant and the blank rows that keep the row
// numbers stable (saves store levels by row number). The rows live in
// game_content.upgrade_definitions; this module builds them and provides the
// description texts and value transforms that some rows point at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/content_definition.h"

inline constexpr int upgrade_definition_count = 201;

// Rows that other code names by number.
inline constexpr int32_t upgrade_row_portal_plateau = 0;
inline constexpr int32_t upgrade_row_eternal_sorrow = 14;
inline constexpr int32_t upgrade_row_disabled_blank = 45;  // a blank row that is never listed
inline constexpr int32_t upgrade_row_goldcaller = 64;
inline constexpr int32_t upgrade_row_plunder_advance = 69;
inline constexpr int32_t upgrade_row_unlock_trials = 75;
inline constexpr int32_t upgrade_row_tyrants_life_force = 79;
inline constexpr int32_t upgrade_row_offering = 80;
inline constexpr int32_t upgrade_row_warpath = 94;
inline constexpr int32_t upgrade_row_oversurge = 200;

// Rebuilds every row from scratch (each row is first reset to the default
// record, so a rebuild never grows a list); the last step is
// init_upgrade_definitions_part2.
void init_upgrade_definitions();
// Fills the accursed elf's blight rows with their placeholder maps and
// transforms. Only init_upgrade_definitions calls it, after the reset.
void init_upgrade_definitions_part2();

// Modifier builders of the tables: the player's own attribute table (unit_kind_player),
// every unit of one kind, or every unit whose tags hold all bits of the mask.
AttributeModifier player_modifier(int32_t attribute, ModifierOperation operation, std::vector<double> values);
AttributeModifier unit_kind_modifier(int32_t unit_kind, int32_t attribute, ModifierOperation operation,
                                     std::vector<double> values);
AttributeModifier tag_modifier(uint32_t target_tags, int32_t attribute, ModifierOperation operation,
                               std::vector<double> values);

// The localised names of the rows that point at each other (description
// placeholders of rows 64 and 69).
void translate_plunder_advance_key(std::string& out, const AttributeTable* unit_attributes);
void translate_goldcaller_key(std::string& out, const AttributeTable* unit_attributes);

// The blight rows' description values and value transforms that read the game
// state. The state sits above the tables, so progression owns these functions
// (progression/blight_row_values) and hands them over in this record, whose
// one definition, constant-initialised with them, is there.
struct BlightRowHooks {
    PlaceholderFormatter format_critical_gold_multiplier;  // row 64, "value1"
    PlaceholderFormatter format_tyrants_life_force_sum;    // row 79
    PlaceholderFormatter format_offering_sum;              // row 80
    ModifierTransform scale_by_highest_level_div_30;       // row 79's health
    ModifierTransform scale_by_offering_kills;             // row 80's damage
};
extern BlightRowHooks blight_row_hooks;
