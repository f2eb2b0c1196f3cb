/*
 * Turns hits, deaths and low health into totem events and carries out the effects once those
 * events come due. The trigger functions mostly test conditions and queue; run_totem_effect does
 * the work later, picking targets by family, by distance or through an area query whose visitors
 * read a TotemAreaContext. Hits can change the unit map, so longer effects keep ids and look the
 * units up again after each step. Every beam shown also counts towards the amethyst idol, so
 * running one effect can queue another event.
 */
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
#include "battle/collision_categories.h"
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

// Infinity minus any finite time step is still infinity, so an effect with this remaining time
// does not run down.
constexpr float permanent = std::numeric_limits<float>::infinity();
// The three whoosh variants share this one key, so the throttle sees them as the same sound.
constexpr int32_t whoosh_throttle_key = 92748;

// Hit, rage, rupture and heal beams.
constexpr Colour beam_colours[4] = {
    {0x67 / 255.0f, 0xe0 / 255.0f, 0xf5 / 255.0f, 1},
    {0xc9 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1},
    {0x91 / 255.0f, 0x12 / 255.0f, 0xdb / 255.0f, 1},
    {0x79 / 255.0f, 0xe3 / 255.0f, 0x64 / 255.0f, 1},
};

// The kind is used as an index without a check, so it must be a real totem kind. The answer is as
// fresh as the last rebuild_totem_lists.
bool placed(TotemKind kind) { return !game_state.placed_totems[size_t(kind)].empty(); }

bool is(const Unit& unit, uint32_t family) { return unit_matches_mask(unit, family); }

// Live in the totems' sense: a fighter (never a totem), alive, not dying.
bool live(const Unit& unit) { return unit.id != 0 && unit_is_live(unit); }

bool has_effect(const Unit& unit, uint32_t code) {
    return std::any_of(unit.status_effects.begin(), unit.status_effects.end(),
                       [&](const StatusEffect& e) { return e.code == code; });
}

// A unit whose definition is not found counts as unit_kind_none, so tests for a particular kind
// fail for it instead of reading through null.
int32_t definition_kind(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition ? definition->kind : unit_kind_none;
}

double value_of(const Unit& unit, AttributeKind kind) { return unit.attributes[kind].value; }

// Drops the event when no totem of the kind is placed, so most callers need no test of their own.
// Callers ask placed() first only where a counter, a mark, a cooldown or a walk over the units
// depends on it.
void queue(TotemKind kind, int64_t source_id = 0, double amount = 0, float x = 0, float y = 0) {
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
    // The list is a parameter by value, so it can be moved into the effect without a second copy.
    effect.modifiers = std::move(modifiers);
    return effect;
}

// More than a drawing: the call goes through show_totem_activation, so each beam enters the
// activation window and may queue the amethyst idol.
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
    apply_hit_to_unit(victim, {.damage = amount, .statistics_source_id = totem.id});
}

// May return null, which the callers test before they use the unit.
Unit* nearest_live(float x, float y, uint32_t family, int64_t except_id = 0) {
    return find_battle_unit(nearest_unit({x, y}, except_id, game_state.battle_units, family));
}

// The first unit in id order of `family` whose body still lies after its death.
Unit* first_fallen(uint32_t family) {
    for (auto& [id, unit] : game_state.battle_units)
        if (is(unit, family) && unit.despawn_timers.death > 0) return &unit;
    // Null when no such body lies on the field; the idols that use it then do nothing.
    return nullptr;
}

// The circle of the totem's reach around a point, in the battle world; the
// callbacks test the side themselves.
void query_totem_area(const Unit& totem, float x, float y, UnitVisitor visitor, void* context) {
    // The battle world is a twentieth of the field's scale, for the centre and the radius alike: a
    // point at x 400 with a reach of 300 becomes x 20 with a radius of 15.
    const b2Vec2 centre = {x / 20.0f, y / 20.0f};
    const float radius = float(value_of(totem, attribute_totem_radius_and_range) / 20.0);
    // One point with a radius is how Box2D describes a circle as a shape proxy.
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, radius);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = collision_any_unit;
    query_units_in_area(proxy, filter, game_state.battle_units, game_state.battle_world, visitor, context);
}

// The context is taken by value, so filling in the totem's id leaves the caller's copy alone. The
// visitor gets the address of this local copy, which is good only while the query runs.
void query_totem_area(const Unit& totem, float x, float y, UnitVisitor visitor, TotemAreaContext context) {
    context.totem_id = totem.id;
    query_totem_area(totem, x, y, visitor, static_cast<void*>(&context));
}

// The wolf, amber drake and silver idol: the area hits without beams, then one impact and one beam.
void area_blast_with_one_beam(const Unit& totem, float x, float y, double amount) {
    // The id is kept because the hits may take the totem off the map. It is looked up again
    // afterwards, and without it neither the impact nor the beam is shown.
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
    // The list is a snapshot: an earlier hit may have killed or removed a unit named later in it,
    // so a caller has to look up each id again before it uses the unit.
    std::vector<int64_t> ids;
    for (const auto& [id, unit] : game_state.battle_units)
        if (wanted(unit)) ids.push_back(id);
    return ids;
}

bool live_enemy(const Unit& unit) { return live(unit) && is(unit, family_enemy); }
bool live_friendly(const Unit& unit) { return live(unit) && is(unit, family_friendly); }
bool live_fighter(const Unit& unit) { return live(unit) && is(unit, family_fighter); }

// The cobalt drake: the nearest live juggernaut inside the totem's reach.
struct JuggernautSearch {
    int64_t totem_id = 0;
    float x = 0, y = 0;
    // Stays 0 until a juggernaut is found.
    int64_t best_id = 0;
    // A squared distance, which orders candidates just as the distance would and saves the root.
    // The largest float as a start lets the first candidate win.
    float best = std::numeric_limits<float>::max();
};
bool nearest_juggernaut_in_area(Unit& unit, void* context) {
    auto& search = *static_cast<JuggernautSearch*>(context);
    // Returning true passes over this unit and lets the query go on.
    if (!live(unit) || definition_kind(unit) != unit_kind_juggernaut) return true;
    // Returning false ends the query, since nothing can come of the search once the totem is gone.
    if (!find_battle_unit(search.totem_id)) return false;
    const float dx = unit.x - search.x, dy = unit.y - search.y, d = dx * dx + dy * dy;
    // On equal distances the lower id wins, so the result does not depend on the order in which
    // the query visits the bodies.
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
    // Damage times 1.5 without a time limit. The effect is marked as not stackable, unlike those
    // of the longtail fox and the ram.
    add_status_effect(*juggernaut, totem_effect(effect_totem_tjcu, false,
                                                {effect_modifier(attribute_damage, modifier_multiplier, 1.5)}));
    beam(*still, *juggernaut, totem_activation_hit);
}

// The amethyst idol: a heal for every wounded friend and ruptures on the enemies
// around each of them.
void amethyst_burst(const Unit& totem) {
    const int64_t totem_id = totem.id;
    for (int64_t id : ids_where(live_friendly)) {
        Unit* unit = find_battle_unit(id);
        const Unit* still = find_battle_unit(totem_id);
        // Ruptures and heals may have changed the map since the last round; without its totem the
        // rest of the burst is given up.
        if (!still) return;
        if (!unit || !live(*unit)) continue;
        const double maximum = value_of(*unit, attribute_health);
        // A friend at full health is passed over entirely, so it draws no ruptures onto the
        // enemies around it either.
        if (!(unit->health < maximum)) continue;
        // A tenth of the maximum, not of what is missing: a unit with a maximum of 200 gets 20.
        // The rupture circle below lies around this unit, not around the totem, but has the
        // totem's reach.
        heal(*still, *unit, 0.1 * maximum);
        TotemAreaContext context;
        context.mask = family_enemy;
        query_totem_area(*still, unit->x, unit->y, totem_area_rupture_hit, context);
    }
}

// The twilight catcher: raised units get three more attacks; fallen ones that
// were never raised stand up again, unhittable, for three attacks.
void raise_the_fallen(const Unit& totem) {
    // Walks the map directly, which holds only as long as reviving and showing beams neither add
    // nor remove units.
    for (auto& [id, unit] : game_state.battle_units) {
        if (!is(unit, family_friendly)) continue;
        // A limit above 0 marks a raised unit, so one with 3 goes to 6. Ordinary units still
        // standing match neither branch, and neither does a raised unit that has fallen, which
        // stays down.
        if (unit.attack_limit > 0 && unit.despawn_timers.death == 0) {
            unit.attack_limit += 3;
            beam(totem, unit, totem_activation_hit);
        } else if (unit.attack_limit <= 0 && unit.despawn_timers.death > 0) {
            revive_unit(unit);
            unit.invulnerable = true;
            // From a limit of 0 this gives 3, so at the next activation the unit counts as raised
            // and takes the first branch.
            unit.attack_limit += 3;
            beam(totem, unit, totem_activation_hit);
        }
    }
}

// The scalecarved totem: the friend with the lowest share of its health, first in id order.
Unit* most_wounded_friend() {
    Unit* best = nullptr;
    double best_share = std::numeric_limits<double>::infinity();
    for (auto& [id, unit] : game_state.battle_units) {
        if (!live_friendly(unit)) continue;
        // A share, not points: a unit with 50 of 400 (0.125) is picked before one with 30 of 100
        // (0.3), though it has more health left.
        const double share = unit.health / value_of(unit, attribute_health);
        // The strict comparison keeps the earlier unit on a tie. Since the start is infinity, a
        // friend at full health is returned when nobody is hurt, and null only when no live friend
        // is left.
        if (share < best_share) {
            best_share = share;
            best = &unit;
        }
    }
    return best;
}

// The desert eagle: the enemy furthest to the right, first in id order on a tie.
Unit* rightmost_enemy() {
    Unit* best = nullptr;
    for (auto& [id, unit] : game_state.battle_units)
        if (live_enemy(unit) && (!best || unit.x > best->x)) best = &unit;
    return best;
}

// The jade wolf: while all four families stand on the field every friend carries
// the buff; when one goes missing every friend loses it.
void update_family_aura() {
    const std::vector<int64_t>& totems = game_state.placed_totems[totem_jade_wolf];
    if (totems.empty()) return;
    // The families are looked for among all live units without asking for their side; only friends
    // receive the buff below.
    bool fighter = false, caster = false, creature = false, machine = false;
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!live(unit)) continue;
        fighter = fighter || is(unit, family_fighter);
        caster = caster || is(unit, family_spellcaster);
        creature = creature || is(unit, family_creature);
        machine = machine || is(unit, family_machine);
    }
    const bool complete = fighter && caster && creature && machine;
    // Each jade wolf adds 5 %, so three placed ones give 1.15, for damage and health alike.
    const double factor = 1 + 0.05 * double(totems.size());
    for (auto& [id, unit] : game_state.battle_units) {
        if (!live_friendly(unit)) continue;
        // This runs again and again, so the effect is put on only where it is missing and taken
        // off only where it is carried.
        const bool carries = has_effect(unit, effect_totem_tfuf);
        if (complete && !carries)
            add_status_effect(unit, totem_effect(effect_totem_tfuf, false,
                                                 {effect_modifier(attribute_damage, modifier_multiplier, factor),
                                                  effect_modifier(attribute_health, modifier_multiplier, factor)}));
        else if (!complete && carries)
            remove_status_effects(unit, {}, effect_totem_tfuf);
    }
}

// The jade eagle, bear, iron bear and jade snake fire once per unit when it
// falls to 30 % health.
enum LowHealthMark { low_mark_fighter = 0, low_mark_creature = 1, low_mark_machine = 2, low_mark_caster = 3 };

// The mark is set only when everything else holds. A unit that is low while no totem of the kind
// is placed keeps its one chance for when a totem stands there.
bool first_time_low(Unit& unit, TotemKind kind, uint32_t family, LowHealthMark mark, bool low) {
    if (!low || unit.low_health_fired[mark] || !is(unit, family) || !placed(kind)) return false;
    unit.low_health_fired[mark] = true;
    return true;
}

}  // namespace

void trigger_totems_on_hit(Unit& attacker, Unit& victim, double damage) {
    if (placed(totem_amber_eagle) && is(attacker, family_spellcaster)) {
        // Counts only while an amber eagle is placed. The attacker's hits 5, 10, 15 and so on each
        // queue one event aimed at the unit just hit.
        attacker.caster_hit_count += 1;
        if (attacker.caster_hit_count % 5 == 0) queue(totem_amber_eagle, victim.id);
    }
    if (placed(totem_iron_snake) && is(victim, family_fighter)) {
        // Here the victim does the counting. The blast gets the damage of the fifth hit alone, not
        // the sum of the five, and lands where the victim stood at that moment.
        victim.fighter_hits_taken += 1;
        if (victim.fighter_hits_taken % 5 == 0) queue(totem_iron_snake, 0, damage, victim.x, victim.y);
    }
    // The gate must come last: it starts the 5 s cooldown as soon as it passes, so asking it
    // earlier would let a hit on some other unit use it up.
    if (placed(totem_obsidian_fox) && definition_kind(victim) == unit_kind_assassin && victim.retreating &&
        totem_cooldown_gate(totem_obsidian_fox, 5.0, game_state.obsidian_fox_cooldown))
        queue(totem_obsidian_fox, victim.id);
    // Queued on each such hit; the one in ten chance is rolled only when the event runs.
    if (placed(totem_bloodstone_snake) && live(attacker) && is(attacker, family_fighter) && victim.beam_protected) queue(totem_bloodstone_snake, victim.id);
}

// What the effects need to know of the dead unit is read here and sent along as plain numbers,
// because its place and attributes may be gone when the event comes due. The killer, where needed,
// travels as an id.
void trigger_totems_on_death(int64_t killer_id, Unit& unit) {
    // The triggers in this block need a killer that is still on the map. Those further down depend
    // on the dead unit and run without one.
    if (Unit* killer = find_battle_unit(killer_id)) {
        if (is(*killer, family_spellcaster)) queue(totem_longtail_fox, 0, 0, killer->x, killer->y);
        if (is(*killer, family_fighter)) queue(totem_amber_snake, 0, 0, killer->x, killer->y);
        if (is(*killer, family_creature))
            queue(totem_scalecarved_totem, 0, value_of(*killer, attribute_health), killer->x, killer->y);
        if (is(unit, family_spellcaster)) queue(totem_snake, killer->id);
        // Acts at once instead of queueing, because it changes the dead unit itself, which a
        // delayed event could miss.
        apply_gold_status_on_kill(*killer, unit);
        if (is(*killer, family_creature) && is(unit, family_enemy)) queue(totem_jade_drake);
        if (is(*killer, family_spellcaster) && is(unit, family_enemy)) queue(totem_silver_idol);
    } else {
        // An id that finds no unit is replaced by 0, so the crane's event carries no source
        // instead of a dangling one.
        killer_id = 0;
    }
    // The attribute is the maximum, not the health left, so the size of a heal or blast does not
    // depend on how the unit died.
    const double maximum = value_of(unit, attribute_health);
    const double damage = value_of(unit, attribute_damage);
    const bool fighter = is(unit, family_fighter), caster = is(unit, family_spellcaster),
               creature = is(unit, family_creature);
    if (fighter) queue(totem_crane, killer_id, maximum, unit.x, unit.y);
    if (caster) queue(totem_jade_bear, 0, 0, unit.x, unit.y);
    if (is(unit, family_enemy) && has_effect(unit, effect_rupture)) queue(totem_golden_idol, 0, maximum, unit.x, unit.y);
    if (fighter) queue(totem_ram, 0, damage, unit.x, unit.y);
    if (creature) queue(totem_bloodfeather, 0, 0, unit.x, unit.y);
    if (is(unit, family_machine)) queue(totem_iron_drake, 0, damage, unit.x, unit.y);
    if (creature) queue(totem_drake, 0, maximum, unit.x, unit.y);
    if (fighter && unit.enraged) queue(totem_wolf, 0, damage, unit.x, unit.y);
    if (fighter && placed(totem_jackal)) {
        // The dead unit is left out by its id, so the answer does not depend on whether it still
        // counts as live at this point. A single other live fighter, on whichever side, holds the
        // event back.
        const bool another = std::any_of(game_state.battle_units.begin(), game_state.battle_units.end(),
                                         [&](const auto& entry) {
                                             return entry.first != unit.id && live_fighter(entry.second);
                                         });
        if (!another) queue(totem_jackal);
    }
    if (caster) queue(totem_ancient_idol, 0, 0, unit.x, unit.y);
    queue_last_ally_totem(totem_amber_drake, unit);
    queue_last_ally_totem(totem_twilight_catcher, unit);
}

void queue_last_ally_totem(TotemKind kind, const Unit& dead) {
    if (!placed(kind) || !is(dead, family_friendly)) return;
    int32_t count = 0;
    for (const auto& [id, unit] : game_state.battle_units) {
        // Raised units, whose limit is above 0, are not counted as allies. The walk stops at the
        // second ally, because the outcome is settled then.
        if (live_friendly(unit) && unit.attack_limit <= 0) count += 1;
        if (count > 1) return;
    }
    // Only a count of exactly one queues the event; a count of 0 does not.
    if (count == 1) queue(kind, 0, value_of(dead, attribute_health), dead.x, dead.y);
}

void apply_gold_status_on_kill(const Unit& killer, Unit& dead) {
    const std::vector<int64_t>& totems = game_state.placed_totems[totem_orange_fish];
    if (totems.empty() || !is(killer, family_friendly) || !killer.enraged) return;
    // Two placed totems give one effect with a factor of 6. The lower and upper bound of the gold
    // are scaled alike, so the range keeps its proportions.
    const double factor = 3.0 * double(totems.size());
    add_status_effect(dead, totem_effect(effect_totem_gold, true,
                                         {effect_modifier(attribute_gold_drop_amount_min, modifier_multiplier, factor),
                                          effect_modifier(attribute_gold_drop_amount_max, modifier_multiplier, factor)}));
    show_totem_kind_activation(totem_orange_fish, dead.x, dead.y);
}

void update_unit_totem_triggers(Unit& unit, double dt) {
    // The limit itself counts as low: with a maximum of 200, a unit at 60 is low and one at 61 is
    // not.
    const bool low = unit.health <= 0.3 * value_of(unit, attribute_health);
    if (first_time_low(unit, totem_jade_eagle, family_fighter, low_mark_fighter, low)) queue(totem_jade_eagle, 0, 0, unit.x, unit.y);
    if (first_time_low(unit, totem_iron_bear, family_machine, low_mark_machine, low)) queue(totem_iron_bear, unit.id);
    if (first_time_low(unit, totem_bear, family_creature, low_mark_creature, low)) queue(totem_bear, 0, 0, unit.x, unit.y);
    if (unit.last_stand && live(unit)) {
        // The unit dies once its time drops below 0, not at exactly 0. Asking for a live unit
        // keeps the death from being handled again while it is already dying.
        unit.last_stand_time -= float(dt);
        if (unit.last_stand_time < 0) handle_unit_death(unit, 0, 0, 0);
    }
    // The unit sends its own id along, so the effect can leave it out when it looks for a fighter
    // to enrage.
    if (first_time_low(unit, totem_jade_snake, family_spellcaster, low_mark_caster, low)) queue(totem_jade_snake, unit.id, 0, unit.x, unit.y);
    // Looks at the whole field although it is called for one unit. Repeated calls change nothing
    // as long as the same families and friends are present.
    update_family_aura();
}

void show_totem_activation(const Unit& totem, float x, float y, int32_t type) {
    GameState& g = game_state;
    // Holds the times of the latest activations. It is cut to two before the new one goes in, so
    // there are never more than three and the front is the oldest of them.
    std::deque<double>& window = g.totem_activation_window;
    while (window.size() >= 3) window.pop_front();
    window.push_back(battle_seconds);
    // Activations at 10.0, 10.9 and 11.8 s span 1.8 s and pass; at 10.0, 11.0 and 12.5 s they do
    // not. The gate again stands last, so that its cooldown starts only when the event is really
    // due.
    if (window.size() == 3 && window.back() - window.front() <= 2.0 &&
        totem_cooldown_gate(totem_amethyst_idol, 5.0, g.amethyst_idol_cooldown))
        queue(totem_amethyst_idol);

    if (totem.variant >= 0 && totem.variant < totem_kind_count) {
        ability_hooks.on_totem_activation_achievements(totem.variant);
    }

    // The beam starts where it enters the view (50 px wider on every side),
    // so a totem far off screen does not draw a beam across half the field.
    const BattlefieldOrigin origin = battlefield_origin(false);
    // A larger zoom means a wider view here, since the half sizes are multiplied by it. The 50 px
    // margin is taken off the corner once and added to the size twice, hence the 100.
    const float zoom = g.zoom;
    const Rect box{float(origin.x - zoom * virtual_half_width - 50), float(origin.y - zoom * virtual_half_height - 50),
                   float(zoom * 2 * virtual_half_width + 100), float(zoom * 2 * virtual_half_height + 100)};
    Vec2 start{totem.x, totem.y};
    // If the clipping fails, the start is set back to the totem's own place, whatever the call
    // left in it.
    if (!clip_segment_to_box(start, {x, y}, box)) start = {totem.x, totem.y};
    const UnitDefinition* definition = find_unit_definition(totem.definition);
    // The clamp keeps an unknown type inside the table of four colours.
    const Colour colour = beam_colours[std::clamp(type, 0, 3)];
    // A totem without a definition draws no line, but the random step and the sound below still
    // happen.
    if (definition)
        spawn_line_effect(g.battle_effects, start, totem.angle, {definition->beam_origin[0], definition->beam_origin[1]},
                          definition->beam_effect, {x, y}, colour);

    // The variant is drawn even when nothing can play, so silent runs draw alike.
    game_rng_state = rng_step(game_rng_state);
    // The remainder picks variant 0, 1 or 2 from the state that was just stepped.
    play_sound_throttled(sound_id_of("totem_whoosh", int32_t(game_rng_state % 3)), whoosh_throttle_key,
                         sound_group_battlefield, 2.0, stereo_pan_for_x(totem.x), 0.09);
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
    // Units that do not qualify return true, so that the query goes on to the next one; the other
    // area visitors do the same.
    if (!live_enemy(unit)) return true;
    const Unit* totem = find_battle_unit(c.totem_id);
    // Without the totem there is nobody to credit the damage to, so false ends the whole query.
    if (!totem) return false;
    totem_hit(*totem, unit, c.amount);
    if (c.show) beam(*totem, unit, totem_activation_hit);
    return true;
}

bool totem_area_rage_hit(Unit& unit, void* context) {
    const auto& c = *static_cast<const TotemAreaContext*>(context);
    // The mask decides who is enraged: friends for the bear, spellcasters for the jade eagle.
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
    // Turns the unit on the one named in the context, which for the jade snake is the fighter it
    // has just enraged.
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

// The source is null when the event had none or when that unit is gone by now, so each case that
// uses it has to test it. What the amount means depends on the trigger: damage for one kind,
// maximum health for another.
void run_totem_effect(TotemKind kind, Unit& totem, Unit* source, double amount, float x, float y) {
    TotemAreaContext area;
    // There is no default, so a kind added without a case does nothing here, and compiler warnings
    // about unhandled enum values can point it out.
    switch (kind) {
        // The amount is the damage of the enraged fighter that died: 25 gives 250 to each enemy in
        // reach.
        case totem_wolf: area_blast_with_one_beam(totem, x, y, amount * 10); return;
        case totem_jade_snake: {
            Unit* fighter = nearest_live(x, y, family_fighter, source ? source->id : 0);
            if (!fighter) return;
            rage(totem, *fighter);
            // The circle lies around the caster that fell low, so the enemies near it are drawn
            // off to the fighter.
            area.mask = family_enemy;
            area.unit_id = fighter->id;
            query_totem_area(totem, x, y, totem_area_touch_hit, area);
            return;
        }
        case totem_jackal:
            for (auto& [id, unit] : game_state.battle_units)
                if (is(unit, family_spellcaster)) rage(totem, unit);
            return;
        case totem_golden_idol: {
            // A twentieth of the dead enemy's maximum goes to each friend: 400 gives 20.
            const double a = amount * 0.05;
            // Written this way round, the test turns away zero, negative and NaN amounts alike.
            if (!(a > 0)) return;
            for (int64_t id : ids_where(live_friendly))
                if (Unit* unit = find_battle_unit(id); unit && live(*unit)) heal(totem, *unit, a);
            return;
        }
        case totem_iron_snake:
        case totem_drake:
            // For the iron snake this is the damage of the fifth hit, for the drake the maximum
            // health of the dead creature. Unlike the blasts with one beam, each enemy hit gets
            // its own.
            area.amount = amount;
            area.show = true;
            query_totem_area(totem, x, y, totem_area_damage_hit, area);
            return;
        case totem_iron_drake: {
            const int64_t totem_id = totem.id;
            // Reaches every live enemy on the field, without regard to the totem's radius.
            for (int64_t id : ids_where(live_enemy)) {
                Unit* unit = find_battle_unit(id);
                const Unit* still = find_battle_unit(totem_id);
                if (!still) return;
                if (!unit || !live(*unit)) continue;
                // A fiftieth of the machine's damage: 500 gives 10 to each enemy.
                totem_hit(*still, *unit, amount * 0.02);
                beam(*still, *unit, totem_activation_hit);
            }
            // Shown once, where the machine fell, and not at all if the totem vanished during the
            // hits. It does not decide who is hurt.
            spawn_catapult_impact_effect({x, y}, 1000, {1, 1, 1, 1}, true);
            return;
        }
        case totem_iron_bear:
            if (!source) return;
            add_one_value_effect(*source, 5, 10);
            beam(totem, *source, totem_activation_hit);
            return;
        case totem_bloodfeather:
            for (int64_t id : nearest_units({x, y}, game_state.battle_units))
                if (Unit* fighter = find_battle_unit(id)) rage(totem, *fighter);
            return;
        case totem_snake:
        case totem_amber_eagle:
            // The source is the killer of a spellcaster for the snake, and the victim of the fifth
            // hit for the amber eagle.
            if (source) rupture(totem, *source);
            return;
        case totem_bear:
            area.mask = family_friendly;
            query_totem_area(totem, x, y, totem_area_rage_hit, area);
            return;
        case totem_desert_eagle:
            if (Unit* enemy = rightmost_enemy()) {
                totem_hit(totem, *enemy, amount * 3);
                if (const Unit* still = find_battle_unit(totem.id)) beam(*still, *enemy, totem_activation_hit);
            }
            return;
        case totem_twilight_catcher: raise_the_fallen(totem); return;
        case totem_jade_drake:
            for (int64_t id : ids_where(live_fighter))
                if (Unit* fighter = find_battle_unit(id)) rage(totem, *fighter);
            return;
        case totem_jade_bear:
            if (Unit* fighter = nearest_live(x, y, family_fighter)) rage(totem, *fighter);
            return;
        case totem_jade_eagle:
            area.mask = family_spellcaster;
            query_totem_area(totem, x, y, totem_area_rage_hit, area);
            return;
        case totem_amber_snake:
            if (Unit* creature = nearest_live(x, y, family_creature)) rage(totem, *creature);
            return;
        // Half the maximum health of the friend that died, dealt around the place where it fell:
        // 300 gives 150.
        case totem_amber_drake: area_blast_with_one_beam(totem, x, y, amount * 0.5); return;
        case totem_longtail_fox:
            if (Unit* fighter = nearest_live(x, y, family_fighter)) {
                add_status_effect(*fighter, totem_effect(effect_totem_fast, true,
                                                         {effect_modifier(attribute_attack_speed, modifier_multiplier,
                                                                          1.1)}));
                beam(totem, *fighter, totem_activation_hit);
            }
            return;
        case totem_scalecarved_totem: {
            // The amount is the maximum health of the creature that made the kill, so a killer
            // with 300 heals someone for 30.
            const double a = amount * 0.1;
            if (!(a > 0)) return;
            if (Unit* unit = most_wounded_friend()) heal(totem, *unit, a);
            return;
        }
        case totem_obsidian_beacon:
            if (!source) return;
            // The splash factor goes through float on purpose of type: double(1.4f) is slightly
            // below the double 1.4, so writing 1.4 would change results in the last digits.
            add_status_effect(*source,
                              totem_effect(effect_empowered_attack, false,
                                           {effect_modifier(attribute_damage, modifier_multiplier, 2.0),
                                            effect_modifier(attribute_splash_radius, modifier_multiplier,
                                                            double(1.4f)),
                                            effect_modifier(attribute_knockback_chance, modifier_flat, 0.5),
                                            effect_modifier(attribute_knockback_force, modifier_flat, 250)}));
            // Set together with the effect above; a change to one of the two has to consider the
            // other.
            source->empowered_attack = true;
            beam(totem, *source, totem_activation_hit);
            return;
        case totem_crane: {
            // The id is taken before the rupture so the totem can be found again for the heal. A
            // missing killer costs only the rupture; the nearest caster is still healed, by 25 for
            // a dead fighter with a maximum of 100.
            const int64_t totem_id = totem.id;
            if (source) rupture(totem, *source);
            const Unit* still = find_battle_unit(totem_id);
            const double a = amount * 0.25;
            if (!still || !(a > 0)) return;
            if (Unit* caster = nearest_live(x, y, family_spellcaster)) heal(*still, *caster, a);
            return;
        }
        case totem_ram: {
            // A quarter of the dead fighter's damage is added as a flat bonus: 40 gives 10.
            const double a = amount * 0.25;
            if (!(a > 0)) return;
            if (Unit* unit = nearest_live(x, y, family_friendly)) {
                add_status_effect(*unit, totem_effect(effect_totem_ram, true,
                                                      {effect_modifier(attribute_damage, modifier_flat, a)}));
                beam(totem, *unit, totem_activation_hit);
            }
            return;
        }
        case totem_silver_idol:
            // The event carries no point or amount; both come from the body found now. They are
            // passed on by value, so the hits may change the map without disturbing them.
            if (Unit* fallen = first_fallen(family_fighter))
                area_blast_with_one_beam(totem, fallen->x, fallen->y, value_of(*fallen, attribute_health));
            return;
        case totem_ancient_idol:
            if (Unit* fallen = first_fallen(family_fighter)) {
                revive_unit(*fallen);
                // Must follow revive_unit, so that this value is the one that stands: a maximum of
                // 250 gives 50.
                fallen->health = 0.2 * value_of(*fallen, attribute_health);
                beam(totem, *fallen, totem_activation_hit);
            }
            return;
        case totem_amethyst_idol: amethyst_burst(totem); return;
        case totem_cobalt_drake: juggernaut_charge(totem, x, y); return;
        case totem_obsidian_fox:
            // The source is tested first, so no random number is drawn when the unit is gone.
            // Swapping the two would shift the shared random sequence.
            if (source && roll(0.2)) {
                source->reveal_timer = 0;
                beam(totem, *source, totem_activation_hit);
            }
            return;
        case totem_bloodstone_snake:
            if (source && roll(0.1)) {
                // The protection may have ended since the event was queued, so it is taken off
                // only if still there. The flag and the status effect go together, and the rupture
                // follows in either case.
                if (source->beam_protected) {
                    source->beam_protected = false;
                    remove_status_effects(*source, {}, effect_protection);
                }
                rupture(totem, *source);
            }
            return;
        // These act at once in the hit and death code or as an aura, without events.
        case totem_iron_eagle:
        case totem_amber_bear:
        case totem_orange_fish:
        case totem_jade_wolf:
        // Never placed: rows without a totem.
        case totem_unused_9:
        case totem_unused_15: return;
    }
}
