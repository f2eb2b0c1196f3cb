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
inline constexpr int32_t upgrade_row_goldcaller = 64;
inline constexpr int32_t upgrade_row_plunder_advance = 69;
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

// Modifier builders of the tables: the player's own attribute table (kind 1),
// every unit of one kind, or every unit whose tags hold all bits of the mask.
AttributeModifier player_modifier(int32_t attribute, int32_t operation, std::vector<double> values);
AttributeModifier unit_kind_modifier(int32_t unit_kind, int32_t attribute, int32_t operation,
                                     std::vector<double> values);
AttributeModifier tag_modifier(uint32_t target_tags, int32_t attribute, int32_t operation,
                               std::vector<double> values);

// Description placeholders. They ignore the described unit and read the
// current game state, so a tooltip always shows the present values.
// The player's critical gold multiplier with 2 decimals, in amber.
void format_critical_gold_multiplier(std::string& out, const AttributeTable* unit_attributes);
// The localised names of the rows that point at each other.
void translate_plunder_advance_key(std::string& out, const AttributeTable* unit_attributes);
void translate_goldcaller_key(std::string& out, const AttributeTable* unit_attributes);
// Sum of the first modifier's values over the levels bought plus the next one,
// capped at the row's max level, as a percentage in amber; the transform does
// not enter it. 0 % for a row without modifiers or without a level cap.
std::string format_upgrade_value_sum_percent(int32_t row);
void format_tyrants_life_force_sum(std::string& out, const AttributeTable* unit_attributes);
void format_offering_sum(std::string& out, const AttributeTable* unit_attributes);

// Value transforms: x times the full thirties of the highest level reached
// (integer division), and x times the offering kill total.
double scale_by_highest_level_div_30(double value);
double scale_by_offering_kills(double value);
