#include "abilities/totem_triggers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "abilities/ability_hooks.h"
#include "abilities/totem_events.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_clock.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace {

constexpr int32_t totem_kind_count = 36;
constexpr float permanent = std::numeric_limits<float>::infinity();
constexpr int32_t whoosh_throttle_key = 92748;

// Hit, rage, rupture and heal beams.
constexpr Colour beam_colours[4] = {
    {0x67 / 255.0f, 0xe0 / 255.0f, 0xf5 / 255.0f, 1},
    {0xc9 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1},
    {0x91 / 255.0f, 0x12 / 255.0f, 0xdb / 255.0f, 1},
    {0x79 / 255.0f, 0xe3 / 255.0f, 0x64 / 255.0f, 1},
};

bool placed(int32_t kind) { return !game_state.placed_totems[size_t(kind)].empty(); }

bool is(const Unit& unit, uint32_t family) { return unit_matches_mask(unit, family); }

// Live in the totems' sense: a fighter (never a totem), alive, not dying.
bool live(const Unit& unit) { return unit.id != 0 && unit_is_live(unit); }

bool has_effect(const Unit& unit, uint32_t code) {
    return std::any_of(unit.status_effects.begin(), unit.status_effects.end(),
                       [&](const StatusEffect& e) { return e.code == code; });
}

int32_t definition_kind(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition ? definition->kind : 0;
}

double value_of(const Unit& unit, AttributeKind kind) { return unit.attributes[kind].value; }

void queue(int32_t kind, int64_t source_id = 0, double amount = 0, float x = 0, float y = 0) {
    if (!placed(kind)) return;
    TotemEvent event;
    event.kind = kind;
    event.source_id = source_id;
    event.amount = amount;
    event.x = x;
    event.y = y;
    queue_totem_event(event);
}

// One chance from game_rng_state; the draw is taken whether it succeeds or not.
bool roll(double chance) { return game_random_unit() < chance; }

// Status effects of the totems: permanent, each modifier for every tag.
StatusEffect totem_effect(uint32_t code, bool stackable, std::vector<AttributeModifier> modifiers) {
    StatusEffect effect;
    effect.code = code;
    effect.stackable = stackable ? 1 : 0;
    effect.remaining = permanent;
    effect.modifiers = std::move(modifiers);
    return effect;
}

void beam(const Unit& totem, const Unit& target, int32_t type) { show_totem_activation(totem, target.x, target.y, type); }

void rage(const Unit& totem, Unit& target) {
    add_rage_stack(target);
    beam(totem, target, totem_activation_rage);
}

void rupture(const Unit& totem, Unit& target) {
    add_rupture(target);
    beam(totem, target, totem_activation_rupture);
}

void heal(const Unit& totem, Unit& target, double amount) {
    heal_unit(target, amount, 0, true);
    beam(totem, target, totem_activation_heal);
}

// A totem's damage: primary, not critical, no attacker, credited to the totem.
void totem_hit(const Unit& totem, Unit& victim, double amount) {
    apply_hit_to_unit(victim, amount, false, 0, 0, 0, false, 0, 0, true, totem.id, 1, false);
}

Unit* nearest_live(float x, float y, uint32_t family, int64_t except_id = 0) {
    return find_battle_unit(nearest_unit({x, y}, except_id, game_state.battle_units, family));
}

// The first unit in id order of `family` whose body still lies after its death.
Unit* first_fallen(uint32_t family) {
    for (auto& [id, unit] : game_state.battle_units)
        if (is(unit, family) && unit.despawn_timers[1] > 0) return &unit;
    return nullptr;
}

// The circle of the totem's reach around a point, in the battle world; the
// callbacks test the side themselves.
void query_totem_area(const Unit& totem, float x, float y, UnitVisitor visitor, void* context) {
    const b2Vec2 centre = {x / 20.0f, y / 20.0f};
    const float radius = float(value_of(totem, attribute_totem_radius_and_range) / 20.0);
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, radius);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = 1;
    filter.maskBits = 30;
    query_units_in_area(proxy, filter, game_state.battle_units, game_state.battle_world, visitor, context);
}

void query_totem_area(const Unit& totem, float x, float y, UnitVisitor visitor, TotemAreaContext context) {
    context.totem_id = totem.id;
    query_totem_area(totem, x, y, visitor, static_cast<void*>(&context));
}

// Kinds 0, 21 and 29: the area hits without beams, then one impact and one beam.
void area_blast_with_one_beam(const Unit& totem, float x, float y, double amount) {
    const int64_t totem_id = totem.id;
    TotemAreaContext context;
    context.amount = amount;
    query_totem_area(totem, x, y, totem_area_damage_hit, context);
    const Unit* still = find_battle_unit(totem_id);
    if (!still) return;
    spawn_catapult_impact_effect({x, y}, float(value_of(*still, attribute_totem_radius_and_range)), {1, 1, 1, 1},
                                 true);
    show_totem_activation(*still, x, y, totem_activation_hit);
}

// The ids first, so that the hits' own changes to the map cannot upset the walk.
std::vector<int64_t> ids_where(bool (*wanted)(const Unit&)) {
    std::vector<int64_t> ids;
    for (const auto& [id, unit] : game_state.battle_units)
        if (wanted(unit)) ids.push_back(id);
    return ids;
}

bool live_enemy(const Unit& unit) { return live(unit) && is(unit, family_enemy); }
bool live_friendly(const Unit& unit) { return live(unit) && is(unit, family_friendly); }
bool live_fighter(const Unit& unit) { return live(unit) && is(unit, family_fighter); }

// Kind 32: the nearest live juggernaut inside the totem's reach.
struct JuggernautSearch {
    int64_t totem_id = 0;
    float x = 0, y = 0;
    int64_t best_id = 0;
    float best = std::numeric_limits<float>::max();
};
bool nearest_juggernaut_in_area(Unit& unit, void* context) {
    auto& search = *static_cast<JuggernautSearch*>(context);
    if (!live(unit) || definition_kind(unit) != unit_kind_juggernaut) return true;
    if (!find_battle_unit(search.totem_id)) return false;
    const float dx = unit.x - search.x, dy = unit.y - search.y, d = dx * dx + dy * dy;
    if (d < search.best || (d == search.best && unit.id < search.best_id)) {
        search.best = d;
        search.best_id = unit.id;
    }
    return true;
}

void juggernaut_charge(const Unit& totem, float x, float y) {
    JuggernautSearch search;
    search.totem_id = totem.id;
    search.x = x;
    search.y = y;
    query_totem_area(totem, x, y, nearest_juggernaut_in_area, static_cast<void*>(&search));
    Unit* juggernaut = find_battle_unit(search.best_id);
    const Unit* still = find_battle_unit(totem.id);
    if (!juggernaut || !still) return;
    add_status_effect(*juggernaut, totem_effect(effect_totem_tjcu, false,
                                                {effect_modifier(attribute_damage, modifier_multiplier, 1.5)}));
    beam(*still, *juggernaut, totem_activation_hit);
}

// Kind 31: a heal for every wounded friend and ruptures on the enemies
// around each of them.
void amethyst_burst(const Unit& totem) {
    const int64_t totem_id = totem.id;
    for (int64_t id : ids_where(live_friendly)) {
        Unit* unit = find_battle_unit(id);
        const Unit* still = find_battle_unit(totem_id);
        if (!still) return;
        if (!unit || !live(*unit)) continue;
        const double maximum = value_of(*unit, attribute_health);
        if (!(unit->health < maximum)) continue;
        heal(*still, *unit, 0.1 * maximum);
        TotemAreaContext context;
        context.mask = family_enemy;
        query_totem_area(*still, unit->x, unit->y, totem_area_rupture_hit, context);
    }
}

// Kind 14: raised units get three more attacks; fallen ones that were never
// raised stand up again, unhittable, for three attacks.
void raise_the_fallen(const Unit& totem) {
    for (auto& [id, unit] : game_state.battle_units) {
        if (!is(unit, family_friendly)) continue;
        if (unit.attack_limit > 0 && unit.despawn_timers[1] == 0) {
            unit.attack_limit += 3;
            beam(totem, unit, totem_activation_hit);
        } else if (unit.attack_limit <= 0 && unit.despawn_timers[1] > 0) {
            revive_unit(unit);
            unit.invulnerable = true;
            unit.attack_limit += 3;
            beam(totem, unit, totem_activation_hit);
        }
    }
}

// Kind 24: the friend with the lowest share of its health, first in id order.
Unit* most_wounded_friend() {
    Unit* best = nullptr;
    double best_share = std::numeric_limits<double>::infinity();
    for (auto& [id, unit] : game_state.battle_units) {
        if (!live_friendly(unit)) continue;
        const double share = unit.health / value_of(unit, attribute_health);
        if (share < best_share) {
            best_share = share;
            best = &unit;
        }
    }
    return best;
}

// Kind 13: the enemy furthest to the right, first in id order on a tie.
Unit* rightmost_enemy() {
    Unit* best = nullptr;
    for (auto& [id, unit] : game_state.battle_units)
        if (live_enemy(unit) && (!best || unit.x > best->x)) best = &unit;
    return best;
}

// Kind 33: while all four families stand on the field every friend carries
// the buff; when one goes missing every friend loses it.
void update_family_aura() {
    const std::vector<int64_t>& totems = game_state.placed_totems[33];
    if (totems.empty()) return;
    bool fighter = false, caster = false, creature = false, machine = false;
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!live(unit)) continue;
        fighter = fighter || is(unit, family_fighter);
        caster = caster || is(unit, family_spellcaster);
        creature = creature || is(unit, family_creature);
        machine = machine || is(unit, family_machine);
    }
    const bool complete = fighter && caster && creature && machine;
    const double factor = 1 + 0.05 * double(totems.size());
    for (auto& [id, unit] : game_state.battle_units) {
        if (!live_friendly(unit)) continue;
        const bool carries = has_effect(unit, effect_totem_tfuf);
        if (complete && !carries)
            add_status_effect(unit, totem_effect(effect_totem_tfuf, false,
                                                 {effect_modifier(attribute_damage, modifier_multiplier, factor),
                                                  effect_modifier(attribute_health, modifier_multiplier, factor)}));
        else if (!complete && carries)
            remove_status_effects(unit, {}, effect_totem_tfuf);
    }
}

// Kinds 18, 12, 6 and 1 fire once per unit when it falls to 30 % health.
enum LowHealthMark { low_mark_fighter = 0, low_mark_creature = 1, low_mark_machine = 2, low_mark_caster = 3 };

bool first_time_low(Unit& unit, int32_t kind, uint32_t family, LowHealthMark mark, bool low) {
    if (!low || unit.low_health_fired[mark] || !is(unit, family) || !placed(kind)) return false;
    unit.low_health_fired[mark] = true;
    return true;
}

}  // namespace

void trigger_totems_on_hit(Unit& attacker, Unit& victim, double damage) {
    if (placed(22) && is(attacker, family_spellcaster)) {
        attacker.caster_hit_count += 1;
        if (attacker.caster_hit_count % 5 == 0) queue(22, victim.id);
    }
    if (placed(4) && is(victim, family_fighter)) {
        victim.fighter_hits_taken += 1;
        if (victim.fighter_hits_taken % 5 == 0) queue(4, 0, damage, victim.x, victim.y);
    }
    if (placed(34) && definition_kind(victim) == unit_kind_assassin && victim.retreating &&
        totem_cooldown_gate(34, 5.0, game_state.totem_timers[1]))
        queue(34, victim.id);
    if (placed(35) && live(attacker) && is(attacker, family_fighter) && victim.beam_protected) queue(35, victim.id);
}

void trigger_totems_on_death(int64_t killer_id, Unit& unit) {
    if (Unit* killer = find_battle_unit(killer_id)) {
        if (is(*killer, family_spellcaster)) queue(23, 0, 0, killer->x, killer->y);
        if (is(*killer, family_fighter)) queue(19, 0, 0, killer->x, killer->y);
        if (is(*killer, family_creature))
            queue(24, 0, value_of(*killer, attribute_health), killer->x, killer->y);
        if (is(unit, family_spellcaster)) queue(10, killer->id);
        apply_gold_status_on_kill(*killer, unit);
        if (is(*killer, family_creature) && is(unit, family_enemy)) queue(16);
        if (is(*killer, family_spellcaster) && is(unit, family_enemy)) queue(29);
    } else {
        killer_id = 0;
    }
    const double maximum = value_of(unit, attribute_health);
    const double damage = value_of(unit, attribute_damage);
    const bool fighter = is(unit, family_fighter), caster = is(unit, family_spellcaster),
               creature = is(unit, family_creature);
    if (fighter) queue(27, killer_id, maximum, unit.x, unit.y);
    if (caster) queue(17, 0, 0, unit.x, unit.y);
    if (is(unit, family_enemy) && has_effect(unit, effect_rupture)) queue(3, 0, maximum, unit.x, unit.y);
    if (fighter) queue(28, 0, damage, unit.x, unit.y);
    if (creature) queue(8, 0, 0, unit.x, unit.y);
    if (is(unit, family_machine)) queue(5, 0, damage, unit.x, unit.y);
    if (creature) queue(11, 0, maximum, unit.x, unit.y);
    if (fighter && unit.enraged) queue(0, 0, damage, unit.x, unit.y);
    if (fighter && placed(2)) {
        const bool another = std::any_of(game_state.battle_units.begin(), game_state.battle_units.end(),
                                         [&](const auto& entry) {
                                             return entry.first != unit.id && live_fighter(entry.second);
                                         });
        if (!another) queue(2);
    }
    if (caster) queue(30, 0, 0, unit.x, unit.y);
    queue_last_ally_totem(21, unit);
    queue_last_ally_totem(14, unit);
}

void queue_last_ally_totem(int32_t kind, const Unit& dead) {
    if (!placed(kind) || !is(dead, family_friendly)) return;
    int32_t count = 0;
    for (const auto& [id, unit] : game_state.battle_units) {
        if (live_friendly(unit) && unit.attack_limit <= 0) count += 1;
        if (count > 1) return;
    }
    if (count == 1) queue(kind, 0, value_of(dead, attribute_health), dead.x, dead.y);
}

void apply_gold_status_on_kill(const Unit& killer, Unit& dead) {
    const std::vector<int64_t>& totems = game_state.placed_totems[26];
    if (totems.empty() || !is(killer, family_friendly) || !killer.enraged) return;
    const double factor = 3.0 * double(totems.size());
    add_status_effect(dead, totem_effect(effect_totem_gold, true,
                                         {effect_modifier(attribute_gold_drop_amount_min, modifier_multiplier, factor),
                                          effect_modifier(attribute_gold_drop_amount_max, modifier_multiplier, factor)}));
    show_totem_kind_activation(26, dead.x, dead.y);
}

void update_unit_totem_triggers(Unit& unit, double dt) {
    const bool low = unit.health <= 0.3 * value_of(unit, attribute_health);
    if (first_time_low(unit, 18, family_fighter, low_mark_fighter, low)) queue(18, 0, 0, unit.x, unit.y);
    if (first_time_low(unit, 6, family_machine, low_mark_machine, low)) queue(6, unit.id);
    if (first_time_low(unit, 12, family_creature, low_mark_creature, low)) queue(12, 0, 0, unit.x, unit.y);
    if (unit.last_stand && live(unit)) {
        unit.last_stand_time -= float(dt);
        if (unit.last_stand_time < 0) handle_unit_death(unit, 0, 0, 0);
    }
    if (first_time_low(unit, 1, family_spellcaster, low_mark_caster, low)) queue(1, unit.id, 0, unit.x, unit.y);
    update_family_aura();
}

void show_totem_activation(const Unit& totem, float x, float y, int32_t type) {
    GameState& g = game_state;
    std::deque<double>& window = g.totem_activation_window;
    while (window.size() >= 3) window.pop_front();
    window.push_back(battle_seconds);
    if (window.size() == 3 && window.back() - window.front() <= 2.0 && totem_cooldown_gate(31, 5.0, g.totem_timers[0]))
        queue(31);

    if (totem.variant >= 0 && totem.variant < totem_kind_count) {
        ability_hooks.on_totem_activation_achievements(totem.variant);
    }

    // The beam starts where it enters the view (50 px wider on every side),
    // so a totem far off screen does not draw a beam across half the field.
    const BattlefieldOrigin origin = battlefield_origin(false);
    const float zoom = g.zoom;
    const Rect box{float(origin.x - zoom * virtual_half_width - 50), float(origin.y - zoom * virtual_half_height - 50),
                   float(zoom * 2 * virtual_half_width + 100), float(zoom * 2 * virtual_half_height + 100)};
    Vec2 start{totem.x, totem.y};
    if (!clip_segment_to_box(start, {x, y}, box)) start = {totem.x, totem.y};
    const UnitDefinition* definition = find_unit_definition(totem.definition);
    const Colour colour = beam_colours[std::clamp(type, 0, 3)];
    if (definition)
        spawn_line_effect(g.battle_effects, start, totem.angle, {definition->beam_origin[0], definition->beam_origin[1]},
                          definition->beam_effect, {x, y}, colour);

    // The variant is drawn even when nothing can play, so silent runs draw alike.
    game_rng_state = rng_step(game_rng_state);
    play_sound_throttled(sound_id_of("totem_whoosh", int32_t(game_rng_state % 3)), whoosh_throttle_key, 1, 2.0,
                         stereo_pan_for_x(totem.x), 0.09);
}

void show_totem_kind_activation(int32_t totem_kind, float x, float y) {
    if (totem_kind < 0 || totem_kind >= totem_kind_count) return;
    // A copy: the activation may queue events but never changes the lists.
    const std::vector<int64_t> totems = game_state.placed_totems[size_t(totem_kind)];
    for (int64_t id : totems)
        if (const Unit* totem = find_battle_unit(id)) show_totem_activation(*totem, x, y, totem_activation_hit);
}

bool totem_area_damage_hit(Unit& unit, void* context) {
    const auto& c = *static_cast<const TotemAreaContext*>(context);
    if (!live_enemy(unit)) return true;
    const Unit* totem = find_battle_unit(c.totem_id);
    if (!totem) return false;
    totem_hit(*totem, unit, c.amount);
    if (c.show) beam(*totem, unit, totem_activation_hit);
    return true;
}

bool totem_area_rage_hit(Unit& unit, void* context) {
    const auto& c = *static_cast<const TotemAreaContext*>(context);
    if (!live(unit) || !is(unit, c.mask)) return true;
    const Unit* totem = find_battle_unit(c.totem_id);
    if (!totem) return false;
    rage(*totem, unit);
    return true;
}

bool totem_area_touch_hit(Unit& unit, void* context) {
    const auto& c = *static_cast<const TotemAreaContext*>(context);
    if (!live(unit) || !is(unit, c.mask)) return true;
    const Unit* totem = find_battle_unit(c.totem_id);
    if (!totem) return false;
    unit.forced_target_id = c.unit_id;
    unit.forced_target_timer = 0;  // no time limit
    beam(*totem, unit, totem_activation_hit);
    return true;
}

bool totem_area_rupture_hit(Unit& unit, void* context) {
    const auto& c = *static_cast<const TotemAreaContext*>(context);
    if (!live(unit) || !is(unit, c.mask)) return true;
    const Unit* totem = find_battle_unit(c.totem_id);
    if (!totem) return false;
    rupture(*totem, unit);
    return true;
}

void run_totem_effect(int32_t kind, Unit& totem, Unit* source, double amount, float x, float y) {
    TotemAreaContext area;
    switch (kind) {
        case 0: area_blast_with_one_beam(totem, x, y, amount * 10); return;
        case 1: {
            Unit* fighter = nearest_live(x, y, family_fighter, source ? source->id : 0);
            if (!fighter) return;
            rage(totem, *fighter);
            area.mask = family_enemy;
            area.unit_id = fighter->id;
            query_totem_area(totem, x, y, totem_area_touch_hit, area);
            return;
        }
        case 2:
            for (auto& [id, unit] : game_state.battle_units)
                if (is(unit, family_spellcaster)) rage(totem, unit);
            return;
        case 3: {
            const double a = amount * 0.05;
            if (!(a > 0)) return;
            for (int64_t id : ids_where(live_friendly))
                if (Unit* unit = find_battle_unit(id); unit && live(*unit)) heal(totem, *unit, a);
            return;
        }
        case 4:
        case 11:
            area.amount = amount;
            area.show = true;
            query_totem_area(totem, x, y, totem_area_damage_hit, area);
            return;
        case 5: {
            const int64_t totem_id = totem.id;
            for (int64_t id : ids_where(live_enemy)) {
                Unit* unit = find_battle_unit(id);
                const Unit* still = find_battle_unit(totem_id);
                if (!still) return;
                if (!unit || !live(*unit)) continue;
                totem_hit(*still, *unit, amount * 0.02);
                beam(*still, *unit, totem_activation_hit);
            }
            spawn_catapult_impact_effect({x, y}, 1000, {1, 1, 1, 1}, true);
            return;
        }
        case 6:
            if (!source) return;
            add_one_value_effect(*source, 5, 10);
            beam(totem, *source, totem_activation_hit);
            return;
        case 8:
            for (int64_t id : nearest_units({x, y}, game_state.battle_units))
                if (Unit* fighter = find_battle_unit(id)) rage(totem, *fighter);
            return;
        case 10:
        case 22:
            if (source) rupture(totem, *source);
            return;
        case 12:
            area.mask = family_friendly;
            query_totem_area(totem, x, y, totem_area_rage_hit, area);
            return;
        case 13:
            if (Unit* enemy = rightmost_enemy()) {
                totem_hit(totem, *enemy, amount * 3);
                if (const Unit* still = find_battle_unit(totem.id)) beam(*still, *enemy, totem_activation_hit);
            }
            return;
        case 14: raise_the_fallen(totem); return;
        case 16:
            for (int64_t id : ids_where(live_fighter))
                if (Unit* fighter = find_battle_unit(id)) rage(totem, *fighter);
            return;
        case 17:
            if (Unit* fighter = nearest_live(x, y, family_fighter)) rage(totem, *fighter);
            return;
        case 18:
            area.mask = family_spellcaster;
            query_totem_area(totem, x, y, totem_area_rage_hit, area);
            return;
        case 19:
            if (Unit* creature = nearest_live(x, y, family_creature)) rage(totem, *creature);
            return;
        case 21: area_blast_with_one_beam(totem, x, y, amount * 0.5); return;
        case 23:
            if (Unit* fighter = nearest_live(x, y, family_fighter)) {
                add_status_effect(*fighter, totem_effect(effect_totem_fast, true,
                                                         {effect_modifier(attribute_attack_speed, modifier_multiplier,
                                                                          1.1)}));
                beam(totem, *fighter, totem_activation_hit);
            }
            return;
        case 24: {
            const double a = amount * 0.1;
            if (!(a > 0)) return;
            if (Unit* unit = most_wounded_friend()) heal(totem, *unit, a);
            return;
        }
        case 25:
            if (!source) return;
            add_status_effect(*source,
                              totem_effect(effect_empowered_attack, false,
                                           {effect_modifier(attribute_damage, modifier_multiplier, 2.0),
                                            effect_modifier(attribute_splash_radius, modifier_multiplier,
                                                            double(1.4f)),
                                            effect_modifier(attribute_knockback_chance, modifier_flat, 0.5),
                                            effect_modifier(attribute_knockback_force, modifier_flat, 250)}));
            source->empowered_attack = true;
            beam(totem, *source, totem_activation_hit);
            return;
        case 27: {
            const int64_t totem_id = totem.id;
            if (source) rupture(totem, *source);
            const Unit* still = find_battle_unit(totem_id);
            const double a = amount * 0.25;
            if (!still || !(a > 0)) return;
            if (Unit* caster = nearest_live(x, y, family_spellcaster)) heal(*still, *caster, a);
            return;
        }
        case 28: {
            const double a = amount * 0.25;
            if (!(a > 0)) return;
            if (Unit* unit = nearest_live(x, y, family_friendly)) {
                add_status_effect(*unit, totem_effect(effect_totem_ram, true,
                                                      {effect_modifier(attribute_damage, modifier_flat, a)}));
                beam(totem, *unit, totem_activation_hit);
            }
            return;
        }
        case 29:
            if (Unit* fallen = first_fallen(family_fighter))
                area_blast_with_one_beam(totem, fallen->x, fallen->y, value_of(*fallen, attribute_health));
            return;
        case 30:
            if (Unit* fallen = first_fallen(family_fighter)) {
                revive_unit(*fallen);
                fallen->health = 0.2 * value_of(*fallen, attribute_health);
                beam(totem, *fallen, totem_activation_hit);
            }
            return;
        case 31: amethyst_burst(totem); return;
        case 32: juggernaut_charge(totem, x, y); return;
        case 34:
            if (source && roll(0.2)) {
                source->reveal_timer = 0;
                beam(totem, *source, totem_activation_hit);
            }
            return;
        case 35:
            if (source && roll(0.1)) {
                if (source->beam_protected) {
                    source->beam_protected = false;
                    remove_status_effects(*source, {}, effect_protection);
                }
                rupture(totem, *source);
            }
            return;
        default: return;  // 7, 20, 26 and 33 act without events; 9 and 15 are never placed
    }
}
