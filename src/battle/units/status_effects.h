// Status effects: bundles of attribute modifiers that sit on one unit under a
// four-character code, for some seconds or for ever. Adding or removing one
// only marks the unit dirty; the next recompute of the unit turns the
// modifiers into contributions.
#pragma once
#include <cstdint>
#include <vector>

#include "content/content_definition.h"
#include "state/unit.h"

struct Unit;

// A four-character code as one number, first character in the top byte.
constexpr uint32_t effect_code(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

inline constexpr uint32_t effect_rage = effect_code("RAGE");
inline constexpr uint32_t effect_rupture = effect_code("RUPT");
inline constexpr uint32_t effect_boss = effect_code("BOSS");
inline constexpr uint32_t effect_enemy_level = effect_code("ENEM");
inline constexpr uint32_t effect_quick_attacks = effect_code("QSot");
inline constexpr uint32_t effect_empowered_attack = effect_code("MWdb");
inline constexpr uint32_t effect_ice_javelin = effect_code("ICEJ");
inline constexpr uint32_t effect_chieftain_mark = effect_code("CTrk");
inline constexpr uint32_t effect_protection = effect_code("PROT");
inline constexpr uint32_t effect_division = effect_code("CDiv");
inline constexpr uint32_t effect_hooked_slow = effect_code("WRSO");
inline constexpr uint32_t effect_potion_speed = effect_code("Wspe");
inline constexpr uint32_t effect_potion_slow = effect_code("Wslo");
inline constexpr uint32_t effect_potion_root = effect_code("Wmid");
inline constexpr uint32_t effect_blizzard = effect_code("BIZD");
inline constexpr uint32_t effect_totem_gold = effect_code("GOLD");
inline constexpr uint32_t effect_totem_fast = effect_code("LFas");
inline constexpr uint32_t effect_totem_ram = effect_code("RamD");
inline constexpr uint32_t effect_totem_tfuf = effect_code("TFUF");
inline constexpr uint32_t effect_totem_tjcu = effect_code("TJCU");

// No effect code: what remove_status_effects is given when it removes by keys alone.
inline constexpr uint32_t effect_none = 0;

// Removal keys: none, the slowing effects, the rooting effect, ruptures.
inline constexpr uint32_t no_removal_keys = 0;
inline constexpr uint32_t removal_key_slowing = 1;
inline constexpr uint32_t removal_key_rooting = 2;
inline constexpr uint32_t removal_key_rupture = 4;

// A modifier of the effects built in code: no filter, one value, no spread,
// no transform, shown even at zero.
AttributeModifier effect_modifier(int32_t attribute, ModifierOperation operation, double value);

// Adds a copy; a non-stackable effect first replaces every effect of its code.
// Marks the unit dirty; an effect with the density flag sets the body density.
void add_status_effect(Unit& unit, const StatusEffect& effect);
// Removes every effect whose removal keys share a bit with any of `keys`, and
// every effect of `code` (effect_none names none). Marks the unit dirty when
// one went and, when a removed effect had the density flag, sets the body
// density anew.
void remove_status_effects(Unit& unit, const std::vector<uint32_t>& keys, uint32_t code);
// The density the unit's body should have: the largest positive density of
// its density effects, else the definition's mass / (pi r^2).
float strongest_effect_value(const Unit& unit);
void copy_status_effect(StatusEffect& destination, const StatusEffect& source);

// Total rage bonus of `stacks` stacks: 35 ln(min(stacks, 15) + 1) / ln 16.
double rage_bonus_curve(int32_t stacks);
void add_rage_stack(Unit& unit);
void add_rupture(Unit& unit);

struct BossScaling {
    double health = 0;
    double damage = 0;
    double reinforcement_factor = 0;
};
BossScaling boss_scaling_for_level(int32_t level);
void apply_boss_scaling(Unit& unit, int32_t level);
void apply_enemy_level_scaling(Unit& unit, int32_t level);
// Quick attacks: `value` more attack speed (percent) for `count` attacks.
void add_one_value_effect(Unit& unit, int32_t count, double value);
