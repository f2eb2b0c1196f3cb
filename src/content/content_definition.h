// The record shared by the upgrade rows, totems, card attributes and
// enchantments, and AttributeModifier, the one way content changes an
// attribute. Also the unit tag bits, unit kinds and rarities every table uses,
// and the rules that decide which units a modifier touches, what it is worth
// at a level or roll, what a row costs and whether its effect line shows.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/attributes.h"

// Tag bits of a unit definition; also the target mask of a modifier, which
// matches a unit whose tags hold all of its bits.
enum UnitTag : uint32_t {
    unit_tag_player_side = 0x1,
    unit_tag_enemy = 0x2,
    unit_tag_melee = 0x4,
    unit_tag_ranged = 0x8,
    unit_tag_physical = 0x10,
    unit_tag_boss = 0x20,
    unit_tag_instant = 0x40,
    unit_tag_projectile = 0x80,
    unit_tag_area_attack = 0x100,
    unit_tag_healer = 0x200,
    unit_tag_flying = 0x400,
    unit_tag_hero = 0x800,
    unit_tag_fighter = 0x1000,
    unit_tag_spellcaster = 0x2000,
    unit_tag_creature = 0x4000,
    unit_tag_machine_of_war = 0x8000,
    unit_tag_totem = 0x10000,
};

// Families of units by the tags they hold, as modifiers, totems and their
// triggers pick them; every family but the enemy is of the player's side.
inline constexpr uint32_t family_friendly = unit_tag_player_side;
inline constexpr uint32_t family_enemy = unit_tag_enemy;
inline constexpr uint32_t family_melee = unit_tag_player_side | unit_tag_melee;
inline constexpr uint32_t family_ranged = unit_tag_player_side | unit_tag_ranged;
inline constexpr uint32_t family_physical = unit_tag_player_side | unit_tag_physical;
inline constexpr uint32_t family_fighter = unit_tag_player_side | unit_tag_fighter;
inline constexpr uint32_t family_spellcaster = unit_tag_player_side | unit_tag_spellcaster;
inline constexpr uint32_t family_creature = unit_tag_player_side | unit_tag_creature;
inline constexpr uint32_t family_machine = unit_tag_player_side | unit_tag_machine_of_war;
inline constexpr uint32_t family_totem = unit_tag_player_side | unit_tag_totem;

// Kinds of unit definitions; 0 marks an unused row, 1 the player's own table.
enum UnitKind : int32_t {
    unit_kind_none = 0,
    unit_kind_player = 1,
    unit_kind_orc_warrior = 2,
    unit_kind_shaman = 3,
    unit_kind_witch_doctor = 4,
    unit_kind_catapult = 5,
    unit_kind_dragon = 6,
    unit_kind_hero = 7,
    unit_kind_assassin = 8,
    unit_kind_troll = 9,
    unit_kind_warg_raider = 10,
    unit_kind_juggernaut = 11,
    unit_kind_chieftain = 12,
    unit_kind_peasant = 13,
    unit_kind_archer = 14,
    unit_kind_knight = 15,
    unit_kind_priest = 16,
    unit_kind_trebuchet = 17,
    unit_kind_cryomancer = 18,
    unit_kind_paladin = 19,
    unit_kind_griffon = 20,
    unit_kind_demon = 21,
    unit_kind_wizard = 22,
    unit_kind_grub = 23,
    unit_kind_snake = 24,
    unit_kind_totem = 25,
    unit_kind_skeleton_king = 26,
    unit_kind_golem = 27,
};
inline constexpr int32_t unit_kind_count = unit_kind_golem + 1;

enum Rarity : int32_t {
    rarity_common = 0,
    rarity_rare = 1,
    rarity_epic = 2,
    rarity_legendary = 3,
    rarity_cursed = 4,
};
inline constexpr int32_t rarity_count = rarity_cursed + 1;

// Writes the text of one "{name}" placeholder of a description into `out`.
// `unit_attributes` is the attribute table of the unit being described (null
// when there is none); formatters that write a constant ignore it.
using PlaceholderFormatter = void (*)(std::string& out, const AttributeTable* unit_attributes);
using PlaceholderMap = std::map<std::string, PlaceholderFormatter>;

// Maps a looked-up modifier value to the value used.
using ModifierTransform = double (*)(double value);

struct AttributeModifier {
    uint32_t target_tags = 0;  // UnitTag bits; 0 matches no unit by tags
    int32_t target_kind = unit_kind_none;  // UnitKind; unit_kind_player marks the player's own attributes
    int32_t attribute = attribute_none;
    int32_t operation = modifier_flat;  // a ModifierOperation
    uint8_t inverted = 0;        // 1 swaps which sign is shown as good
    uint8_t show_when_zero = 1;  // 0 hides the effect line while the total is 0
    std::vector<double> values;  // value per level
    // Rolled modifiers: the value at roll 0 is value + roll_offset.
    double roll_offset = 0.0;
    ModifierTransform transform = nullptr;

    bool operator==(const AttributeModifier&) const = default;
};

struct UpgradePrerequisite {
    int32_t upgrade_row = 0;
    int32_t level = 0;

    bool operator==(const UpgradePrerequisite&) const = default;
};

// The vendors who sell the upgrades, in the HUD's order; vendor_none sells
// nothing (a row no vendor lists).
enum VendorId : int32_t {
    vendor_high_shaman = 0,
    vendor_alchemist = 1,
    vendor_blacksmith = 2,
    vendor_acolyte = 3,
    vendor_hallowmancer = 4,
    vendor_accursed_elf = 5,
    vendor_none = 6,
};

struct ContentDefinition {
    uint8_t enabled = 1;  // 0: never offered, bought or rolled
    int32_t vendor = vendor_none;
    std::string key;
    uint8_t work_in_progress = 0;  // blanked at start-up under "-hidewip"
    uint8_t kept_over_prestige = 0;
    uint8_t excluded_in_trials = 0;
    std::vector<AttributeModifier> modifiers;
    std::vector<double> gold_costs;    // price of the next level, by current level
    std::vector<double> blight_costs;  // likewise, in blight
    // Available when empty or when any one listed row has reached its level.
    std::vector<UpgradePrerequisite> prerequisites;
    int32_t max_level = 1;     // 0: no limit; card attributes: tiers spanned
    double cost_growth = 3.0;  // price factor per level past the cost lists
    int32_t display_order = 0;
    int32_t tier = 0;      // totem rarity, enchantment tier or first card tier
    int32_t weight = 0;    // enchantments only; nothing reads it
    int32_t roll_cost = 1;  // roll slots used when rolled
    float power_cost = 1.0f;  // totems
    uint32_t required_tags = 0;  // totems: tags the unlocked units must carry together
    uint8_t immediate_first_activation = 0;
    uint8_t shows_distance_reference = 0;
    PlaceholderMap description_placeholders;  // upgrade rows
    PlaceholderMap card_placeholders;         // totems

    bool operator==(const ContentDefinition&) const = default;
};

// Resets one record, or `count` records, to the defaults above.
void construct_content_definition(ContentDefinition& definition);
void construct_content_definitions(ContentDefinition* definitions, size_t count);

// The placeholder map of a row with the single placeholder "{value}".
PlaceholderMap make_value_placeholder(PlaceholderFormatter formatter);

// --- Which units a modifier touches -------------------------------------

// A unit of this definition kind and tags: the modifier names the unit's kind
// (unit_kind_none names none), or it has tags and the unit carries every one
// of them.
bool modifier_matches_unit(const AttributeModifier& modifier, uint32_t unit_tags, int32_t unit_kind);
// The player's own attribute table takes only modifiers of unit_kind_player;
// tags are not consulted.
bool modifier_applies_to_player(const AttributeModifier& modifier);

// --- What a modifier is worth -------------------------------------------

// Value at level L (from 1): entry L-1, the last entry past the end, 0 for an
// empty list; then the transform. A level below 1 has no value (0).
double modifier_value_at_level(const AttributeModifier& modifier, int32_t level);
// Upgrade rows: a row at level L contributes one value per bought level.
std::vector<double> modifier_upgrade_contributions(const AttributeModifier& modifier, int32_t level);
// Card attributes: the value of the rolled tier (from 0); a negative tier is 0.
double modifier_value_at_tier(const AttributeModifier& modifier, int32_t tier);
// Enchantments: the first entry (0 when empty).
double modifier_enchantment_value(const AttributeModifier& modifier);
// Rolled modifiers: blends from value + roll_offset at roll 0 to the value at
// roll 1. No offset, or roll 1 (the stored default), leaves the value alone.
double blend_modifier_roll(double value, double roll_offset, double roll);

// --- Prices ---------------------------------------------------------------

// Entry L of the list, or the last entry x growth^(L - length + 1) past its
// end; 0 for an empty list or a negative level. The buyer scales and rounds.
double cost_at_level(const std::vector<double>& costs, double cost_growth, int32_t level);
double definition_gold_cost(const ContentDefinition& definition, int32_t level);
double definition_blight_cost(const ContentDefinition& definition, int32_t level);

// True when the row has no prerequisites or one listed row has reached its
// level. `upgrade_levels` holds the current level of each upgrade row (as in
// the game state); a row outside it counts as level 0.
bool prerequisites_met(const ContentDefinition& definition, const std::vector<uint32_t>& upgrade_levels);

// --- Display ----------------------------------------------------------------

// Whether an effect line is shown for a modifier whose total is `total`: not
// for a multiplier of exactly 1, nor for a hidden-at-zero modifier at exactly 0.
bool modifier_shows_effect_line(const AttributeModifier& modifier, double total);
// A change of 0 or more is good unless exactly one of lower_is_better and
// inverted is set.
bool effect_change_is_good(double change, bool lower_is_better, bool inverted);
// Same, taking lower_is_better from the attribute info table.
bool modifier_change_is_good(const AttributeModifier& modifier, double change);
