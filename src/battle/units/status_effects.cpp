/*
 * Puts effects on a unit, takes them off, and builds the rage, rupture, boss, enemy level and
 * quick attack effects. Those builders fill a StatusEffect and hand it to add_status_effect, which
 * appends it and flags the unit's attributes as out of date. Attribute values read after that are
 * stale until recompute_if_dirty has run, so the code that derives factors or refills health calls
 * it first. Sound variants draw from the generator state in game_state, so adding, dropping or
 * reordering a draw shifts the numbers that follow.
 */
#include "battle/units/status_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_hooks.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/totem_event_queue.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace {

// Subtracting any finite time from infinity leaves infinity, so a countdown never ends such an
// effect; it has to be removed explicitly.
constexpr float permanent = std::numeric_limits<float>::infinity();

// Removes the effect at `index` by moving the last one into its place.
void erase_effect_at(std::vector<StatusEffect>& effects, size_t index) {
    // The order of the list is not kept, and the slot now holds an effect not yet looked at, so a
    // loop that erases must test the same index again. The check avoids moving the last effect
    // onto itself.
    if (index + 1 != effects.size()) effects[index] = std::move(effects.back());
    effects.pop_back();
}

double attribute_value(const Unit& unit, AttributeKind kind) { return unit.attributes[kind].value; }

// A unit whose definition is not found has no tags, so the callers here treat it as neither enemy
// nor player side.
uint32_t unit_tags(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition ? definition->tags : 0u;
}

void recompute_if_dirty(Unit& unit) {
    if (unit.attributes_dirty) recompute_unit_attributes(unit);
}

// Battle sounds of a family are picked by the raw generator value and share
// one throttle key, the family's first sound id + 900000. The draw is taken
// even when nothing plays, so a silent run draws the same numbers.
void play_family_sound(const char* family, uint32_t variant, double volume, float x) {
    const int32_t id = sound_id_of(family, int32_t(variant));
    play_sound_throttled(id, sound_id_of(family, 0) + 900000, sound_group_battlefield, volume, stereo_pan_for_x(x),
                         0.25);
}

// The new state is itself the result, so callers reduce it to their range with a remainder or a
// mask.
uint32_t next_raw_draw() {
    game_rng_state = rng_step(game_rng_state);
    return game_rng_state;
}

}  // namespace

AttributeModifier effect_modifier(int32_t attribute, ModifierOperation operation, double value) {
    AttributeModifier modifier;
    modifier.attribute = attribute;
    modifier.operation = operation;
    modifier.inverted = 0;
    modifier.show_when_zero = 1;
    modifier.values = {value};
    return modifier;
}

// For a non-stackable effect the old ones go before the new one is appended, otherwise the loop
// would erase the newcomer too. The effect passed in must not be an element of this unit's own
// list, because the erasing moves elements around.
void add_status_effect(Unit& unit, const StatusEffect& effect) {
    if (!effect.stackable) {
        for (size_t i = 0; i < unit.status_effects.size();) {
            if (unit.status_effects[i].code == effect.code)
                erase_effect_at(unit.status_effects, i);
            else
                ++i;
        }
    }
    unit.status_effects.push_back(effect);
    mark_attributes_dirty(unit);
    // Done after the append so that the new density takes part. The largest one wins: adding
    // density 2 beside an existing 5 leaves the body at 5.
    if (effect.density_override) set_body_density(unit.body, std::max(0.0f, strongest_effect_value(unit)));
}

void remove_status_effects(Unit& unit, const std::vector<uint32_t>& keys, uint32_t code) {
    bool removed = false;
    bool density_removed = false;
    for (size_t i = 0; i < unit.status_effects.size();) {
        const StatusEffect& effect = unit.status_effects[i];
        bool match = code != effect_none && effect.code == code;
        // A key of 0 shares no bit with anything, so it matches no effect; one shared bit is
        // enough for a match.
        for (uint32_t key : keys) match = match || (effect.removal_keys & key) != 0;
        if (!match) {
            ++i;
            continue;
        }
        removed = true;
        // The flag has to be read before the erase, which puts another effect into the slot that
        // the reference points to.
        density_removed = density_removed || effect.density_override;
        erase_effect_at(unit.status_effects, i);
    }
    if (removed) mark_attributes_dirty(unit);
    // A cleansed unit must not keep the body of the effect that went.
    if (density_removed) set_body_density(unit.body, std::max(0.0f, strongest_effect_value(unit)));
}

// Density effects count only when above 0. Without one, the mass is spread over the unit's circle:
// mass 314 at radius 10 gives about 1. A missing definition or a radius that is not positive gives
// 0, which also avoids the division by zero.
float strongest_effect_value(const Unit& unit) {
    float strongest = 0;
    for (const StatusEffect& effect : unit.status_effects)
        if (effect.density_override && effect.density > strongest) strongest = effect.density;
    if (strongest > 0) return strongest;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition || !(unit.radius > 0)) return 0;
    return definition->body_mass / (std::numbers::pi_v<float> * unit.radius * unit.radius);
}

void copy_status_effect(StatusEffect& destination, const StatusEffect& source) { destination = source; }

// The curve rises quickly and then flattens: 1 stack gives 8.75, 3 give 17.5 and 15 give 35. More
// than 15 stacks add nothing, and zero or negative counts give 0.
double rage_bonus_curve(int32_t stacks) {
    if (stacks <= 0) return 0;
    return 35.0 * std::log(double(std::min(stacks, 15)) + 1.0) / std::log(16.0);
}

// Adds one permanent rage effect per call until the cap is reached. At the cap it returns before
// the heal and the totem event too, so those come only with a stack that was really gained.
void add_rage_stack(Unit& unit) {
    if (unit.kind != UnitOrTotem::unit || !unit.alive || unit.dying) return;
    recompute_if_dirty(unit);
    const int32_t stacks = int32_t(std::count_if(unit.status_effects.begin(), unit.status_effects.end(),
                                                 [](const StatusEffect& e) { return e.code == effect_rage; }));
    // The cap comes from the player's attributes, not from the unit's, so the same one holds
    // whichever unit rages. It is rounded and kept within 0 to 15, where the curve ends; a cap of
    // 0 rules out rage.
    const double cap = std::clamp(round_half_away_from_zero(game_state.player_attributes[attribute_rage_stack_cap].value), 0.0, 15.0);
    if (double(stacks) >= cap) return;
    // The flag limits the sound, its random draw and the grow timer to the onset; later stacks
    // skip them while it stays set.
    if (!unit.enraged) {
        unit.enraged = true;
        play_family_sound("rage_onset", next_raw_draw() % 5, 0.1, unit.x);
        unit.rage_grow_timer = 0.35f;
    }
    // A stack carries only its own increase, so the steps of n stacks add up to the curve at n.
    // The first brings 8.75, the second about 13.87 - 8.75 = 5.12. Storing the full curve value in
    // each would count the earlier stacks again.
    const double step = rage_bonus_curve(stacks + 1) - rage_bonus_curve(stacks);
    StatusEffect rage;
    rage.code = effect_rage;
    rage.stackable = 1;
    rage.remaining = permanent;
    rage.modifiers = {
        effect_modifier(attribute_attack_speed, modifier_percent,
                        step * attribute_value(unit, attribute_rage_attack_speed_increase)),
        effect_modifier(attribute_battle_movement_speed, modifier_percent,
                        step * attribute_value(unit, attribute_rage_movement_speed_increase)),
    };
    // The heal attribute is used as a fraction of the health attribute: 0.05 of 200 heals 10. An
    // amount below one half rounds to 0 and is skipped.
    const double heal = round_half_away_from_zero(attribute_value(unit, attribute_heal_percent_when_in_rage) *
                                                  attribute_value(unit, attribute_health));
    if (heal > 0) heal_unit(unit, heal, unit.source_card_id, false);
    add_status_effect(unit, rage);
    if (!game_state.placed_totems[totem_desert_eagle].empty() && (unit_tags(unit) & unit_tag_player_side)) {
        TotemEvent event;
        event.kind = totem_desert_eagle;
        event.amount = attribute_value(unit, attribute_damage);
        event.x = unit.x;
        event.y = unit.y;
        queue_totem_event(event);
    }
}

// Ruptures stack with no cap here and last until something removes them by code or by
// removal_key_rupture. The effect and the sound apply to any unit; only the achievement hook is
// kept for enemies.
void add_rupture(Unit& unit) {
    StatusEffect rupture;
    rupture.code = effect_rupture;
    rupture.stackable = 1;
    rupture.remaining = permanent;
    rupture.removal_keys = removal_key_rupture;
    rupture.modifiers = {effect_modifier(attribute_damage_taken_multiplier, modifier_percent, 0.25)};
    add_status_effect(unit, rupture);
    const uint32_t variant = next_raw_draw() & 1;
    play_family_sound("rupture_sound", variant, variant == 0 ? 0.2 : 0.3, unit.x);
    if (!(unit_tags(unit) & unit_tag_enemy)) return;
    battle_hooks.on_unit_rupture_achievements(unit);
}

// Levels up to 200 use the table, one row per ten levels; above that, health and damage grow
// exponentially from the last row. Level 210 gives x = 1, so health 155760 and damage 44. Level
// 400 is a fixed exception to the curve. The values stand in the order health, damage,
// reinforcement factor.
BossScaling boss_scaling_for_level(int32_t level) {
    if (level > 200) {
        if (level == 400) return {4000000.0, 300.0, 0.5};
        const double x = double(level - 200) / 10.0;
        return {132000.0 * std::pow(1.18, x), 40.0 * std::pow(1.1, x), 0.5};
    }
    static constexpr BossScaling rows[21] = {
        {0, 0, 0.5},          {700, 12, 0.5},        {5300, 5.5, 0.505},    {7000, 14, 0.51},
        {5600, 35, 0.51},     {9000, 20, 0.52},      {12000, 40, 0.52},     {9100, 20.1, 0.5201},
        {20000, 80, 0.53},    {16000, 40, 0.5375},   {40000, 45, 0.5},      {28000, 82, 0.555},
        {30000, 130, 0.54},   {33000, 93, 0.565},    {55000, 150, 0.55},    {38000, 115, 0.575},
        {70000, 170, 0.56},   {47000, 145, 0.59},    {74000, 175, 0.5625},  {55000, 165, 0.6},
        {132000, 40, 0.5},
    };
    // The division drops the remainder, so level 57 uses row 5 with health 9000. Levels below 10,
    // including negative ones, are raised to row 1, so the zero row is never returned.
    return rows[std::min(std::max(level / 10, 1), 20)];
}

void apply_boss_scaling(Unit& unit, int32_t level) {
    const BossScaling scaling = boss_scaling_for_level(level);
    // The factors are taken against the unit without an earlier boss effect,
    // so scaling a boss again still ends at exactly the table's values.
    remove_status_effects(unit, {}, effect_boss);
    // Removing the old boss effect only marks the unit. Without this recompute the factors would
    // be taken against values that still include it.
    recompute_if_dirty(unit);
    StatusEffect boss;
    boss.code = effect_boss;
    boss.remaining = permanent;
    // The factor is the wanted value over the present one: at level 10, a unit with 1400 health
    // gets 700 / 1400 = 0.5. The lower bound of 1 keeps a zero attribute from causing a division
    // by zero.
    boss.modifiers = {
        effect_modifier(attribute_damage, modifier_multiplier,
                        scaling.damage / std::max(1.0, attribute_value(unit, attribute_damage))),
        effect_modifier(attribute_health, modifier_multiplier,
                        scaling.health / std::max(1.0, attribute_value(unit, attribute_health))),
    };
    add_status_effect(unit, boss);
    // The new maximum must exist before health is filled up to it; otherwise the boss would start
    // with its unscaled health.
    recompute_if_dirty(unit);
    unit.health = attribute_value(unit, attribute_health);
}

// Both increases are 0 at a ratio of 1, so scaling sets in smoothly above level 300. At level 600
// the ratio is 2, giving about 1.38 for damage and 1.93 for health. Health is refilled afterwards,
// so this also heals a wounded unit.
void apply_enemy_level_scaling(Unit& unit, int32_t level) {
    if (!(unit_tags(unit) & unit_tag_enemy) || level <= 300) return;
    const double ratio = double(level) / 300.0;
    StatusEffect enemy;
    enemy.code = effect_enemy_level;
    enemy.remaining = permanent;
    enemy.modifiers = {
        effect_modifier(attribute_damage, modifier_percent, std::pow(ratio, 1.25) - 1.0),
        effect_modifier(attribute_health, modifier_percent, std::pow(ratio, 1.55) - 1.0),
    };
    add_status_effect(unit, enemy);
    recompute_if_dirty(unit);
    unit.health = attribute_value(unit, attribute_health);
}

// The effect has no time limit; the number of attacks is kept on the unit instead, and repeated
// calls add to it. A value of 0 changes nothing, not even that count.
void add_one_value_effect(Unit& unit, int32_t count, double value) {
    if (value == 0) return;
    StatusEffect quick;
    quick.code = effect_quick_attacks;
    quick.remaining = permanent;
    quick.modifiers = {effect_modifier(attribute_attack_speed, modifier_percent, value)};
    add_status_effect(unit, quick);
    unit.quick_attack_count += count;
    unit.quick_attack = true;
}
