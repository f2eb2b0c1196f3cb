/*
 * Decides whom a unit goes for, with which attack, and when it decides again. retarget_unit finds
 * a default candidate, lets the chooser for the unit's kind or tags keep or replace it, and stores
 * the resulting target and attack variant. Drunken wandering and then a requested retreat may
 * change the unit's movement state and the wait until the next choice, the later step winning. Id
 * 0 means no unit throughout. Many random draws are taken only when an earlier condition holds, so
 * reordering conditions changes the sequence of draws as well as the odds.
 */
#include "battle/units/target_choice.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "battle/collision_categories.h"
#include "battle/units/targeting.h"
#include "content/game_content.h"
#include "content/trial_definitions.h"
#include "platform/random.h"

namespace {

bool is_enemy_tagged(const Unit& unit) { return unit_tags(unit) & unit_tag_enemy; }
int32_t unit_kind_of(const Unit& unit) { return unit_definition(unit).kind; }
double attribute(const Unit& unit, int32_t kind) { return unit.attributes[kind].value; }
bool is_wounded(const Unit& unit) { return attribute(unit, attribute_health) > unit.health; }

// The pointer leads into the map, so it must not be kept once that entry may be erased. An unknown
// id and a unit that is not live both give null.
const Unit* live_unit(const UnitMap& units, int64_t id) {
    const auto found = units.find(id);
    return found != units.end() && unit_is_live(found->second) ? &found->second : nullptr;
}

// The first live enemy-tagged unit within attack range + 100 px of the unit.
int64_t first_enemy_near(const Unit& unit, const UnitMap& units) {
    if (!b2World_IsValid(game_state.battle_world)) return 0;
    // The physics world is measured in units of 20 px. An attack range of 100 px gives a radius of
    // (100 + 100) / 20 = 10.
    const b2Vec2 centre = {unit.x / 20.0f, unit.y / 20.0f};
    const float radius = float(attribute(unit, attribute_attack_range) + 100.0) / 20.0f;
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, radius);
    FirstEnemyQuery query{&units, 0};
    // The query is a circle around the unit's centre, and an enemy counts as soon as its shape
    // touches it. The callback stops at the first match in the order the world reports shapes, so
    // the result need not be the nearest enemy.
    b2World_OverlapShape(game_state.battle_world, &proxy, {collision_query, collision_enemy_units},
                         first_enemy_in_area_callback, &query);
    return query.found_id;
}

// The assassin hunts bosses first, then the most dangerous enemy that is also
// nearer than every more dangerous one kept before it.
int64_t assassin_target(const Unit& unit, const UnitMap& units, int64_t candidate) {
    if (unit.nearest_only) return candidate;
    const int64_t boss = nearest_unit({unit.x, unit.y}, unit.id, units, unit_tag_enemy | unit_tag_boss);
    if (boss != 0) return boss;
    double best_danger = std::numeric_limits<double>::lowest();
    double best_distance = DBL_MAX;
    int64_t kept = 0;
    for (const auto& [id, other] : units) {
        if (id == unit.id || !unit_is_live(other) || !is_enemy_tagged(other)) continue;
        const double danger = attribute(other, attribute_damage) * attribute(other, attribute_attack_speed);
        const double dx = other.x - unit.x, dy = other.y - unit.y;
        const double distance = dx * dx + dy * dy;
        // A newcomer must be at least as dangerous as the kept enemy and strictly nearer, so the
        // order of the map matters. If danger 10 at 100 px is met before danger 20 at 200 px, the
        // first stays; met the other way round, the second stays. Distances are squared, which is
        // enough for comparing.
        if (danger >= best_danger && distance < best_distance) {
            best_danger = danger;
            best_distance = distance;
            kept = id;
        }
    }
    // With no live enemy to hunt, the choice falls back to the candidate passed in, which may be
    // 0.
    return kept != 0 ? kept : candidate;
}

bool wounded_filter(const Unit& candidate, const void*) { return is_wounded(candidate); }

}  // namespace

// The enemy tag is tested first, so a unit with both tags counts as an enemy. A unit with neither
// gives 0.
uint32_t side_mask(const Unit& unit) {
    const uint32_t tags = unit_tags(unit);
    if (tags & unit_tag_enemy) return unit_tag_enemy;
    return tags & unit_tag_player_side;
}

uint32_t opposite_side_mask(const Unit& unit) {
    const uint32_t tags = unit_tags(unit);
    if (tags & unit_tag_enemy) return unit_tag_player_side;
    if (tags & unit_tag_player_side) return unit_tag_enemy;
    return 0;
}

// An assassin can be targeted only while its reveal timer is running; other kinds always pass.
bool targetable_filter(const Unit& candidate, const void*) {
    return !(unit_kind_of(candidate) == unit_kind_assassin && !(candidate.reveal_timer > 0));
}

// Flying allies, those at full health and those whose heal count has reached 50 get no flask.
bool flask_ally_filter(const Unit& candidate, const void*) {
    return !(unit_tags(candidate) & unit_tag_flying) && is_wounded(candidate) && candidate.heal_count < 50;
}

// Returning true lets the world query go on, false ends it. Shapes without a unit, units that are
// not live and those that are not enemies are passed over; the first live enemy is stored and ends
// the search. Without a context or a unit map the query stops at once.
bool first_enemy_in_area_callback(b2ShapeId shape, void* context) {
    auto* query = static_cast<FirstEnemyQuery*>(context);
    if (!query || !query->units) return false;
    const int64_t id = unit_id_of_shape(shape);
    const Unit* unit = id != 0 ? live_unit(*query->units, id) : nullptr;
    if (!unit || !is_enemy_tagged(*unit)) return true;
    query->found_id = id;
    return false;
}

// Picks a flask and its target, depending on whether a wounded ally can be helped. A roll is made
// only for a flask the unit has, and a later flask is rolled only when the earlier ones did not
// settle the choice. With the slow flask present and a midas chance of 0.2, midas comes up in
// about 0.85 x 0.2 = 17% of choices.
TargetChoice choose_flask_target(const Unit& unit, const UnitMap& units, int64_t candidate) {
    const bool slow_flask = attribute(unit, attribute_slow_flask) == 1;
    const double midas = attribute(unit, attribute_midas_flask_chance);
    const double all_flask = attribute(unit, attribute_all_flask_chance);
    const int64_t ally = nearest_unit({unit.x, unit.y}, unit.id, units, side_mask(unit), flask_ally_filter);
    if (ally == 0) {
        if (slow_flask && game_random_unit() < 0.15) return {candidate, attack_slow_flask};
        if (midas > 0 && game_random_unit() < midas) {
            const int64_t enemy = first_enemy_near(unit, units);
            // A successful midas roll settles the matter here: with no enemy in reach the unit
            // makes a plain attack, and the every-flask chance is not tried.
            return enemy != 0 ? TargetChoice{enemy, attack_midas_flask} : TargetChoice{candidate, attack_plain};
        }
        if (all_flask > 0 && game_random_unit() < all_flask) return {candidate, attack_every_flask};
        return {candidate, attack_plain};
    }
    // With an ally at hand, a slow or midas roll that succeeds but finds no enemy in reach falls
    // through to the ally's flasks below. Midas is not rolled after a successful slow roll, even
    // when that one found nobody.
    if (slow_flask && game_random_unit() < 0.15) {
        const int64_t enemy = first_enemy_near(unit, units);
        if (enemy != 0) return {enemy, attack_slow_flask};
    } else if (midas > 0 && game_random_unit() < midas) {
        const int64_t enemy = first_enemy_near(unit, units);
        if (enemy != 0) return {enemy, attack_midas_flask};
    }
    if (attribute(unit, attribute_attack_speed_flask) == 1 && game_random_unit() < 0.15) return {ally, attack_haste_flask};
    if (all_flask > 0 && game_random_unit() < all_flask) return {ally, attack_every_flask};
    return {ally, attack_heal_flask};
}

// One choice in twenty looks for a unit to enrage; if none fits, or the roll fails, the nearest
// wounded unit of the healer's side is healed. With nobody wounded, the healer attacks the
// candidate.
TargetChoice choose_healer_target(const Unit& unit, const UnitMap& units, int64_t candidate) {
    if (game_random_unit() < 0.05) {
        // Now and then the healer backs the friendly melee unit furthest forward.
        const uint32_t wanted = is_enemy_tagged(unit) ? (unit_tag_enemy | unit_tag_melee)
                                                      : ((unit_tags(unit) & unit_tag_player_side) | unit_tag_melee);
        int64_t front = 0;
        float best = 0;
        for (const auto& [id, other] : units) {
            if (id == unit.id || !unit_is_live(other) || other.enraged || !unit_matches_mask(other, wanted)) continue;
            // Forward is to the right for the player's side and to the left for the others: for an
            // enemy healer at x 900, an ally at x 700 is 200 px ahead.
            const float forward = (unit_tags(other) & unit_tag_player_side) ? other.x - unit.x : unit.x - other.x;
            // The test for an empty choice lets the first match in even when it stands behind the
            // healer and its value is negative.
            if (front == 0 || forward > best) {
                front = id;
                best = forward;
            }
        }
        if (front != 0) return {front, attack_rage};
    }
    const int64_t wounded = nearest_unit({unit.x, unit.y}, unit.id, units, side_mask(unit), wounded_filter);
    return wounded != 0 ? TargetChoice{wounded, attack_heal} : TargetChoice{candidate, attack_plain};
}

// Acts only on player-side units in the one trial; elsewhere it takes no draws and leaves the
// interval alone. Befriending, stumbling and wandering are rolled independently, so several can
// happen in one call, and the last to set the interval decides it.
void update_drunken_wander(Unit& unit, const UnitMap& units, double& interval) {
    if (game_state.session_mode != SessionMode::trial || game_state.trial_index != trial_drunken_master ||
        !is_player_side_tags(unit_tags(unit)))
        return;
    if (game_random_unit() < 0.06) {
        const int64_t friend_id = nearest_unit({unit.x, unit.y}, unit.id, units, unit_tag_player_side);
        if (friend_id != 0) {
            unit.target_id = friend_id;
            interval = game_random_unit() + 1.0;
        }
    }
    // Rolled anew at each call, so a stumble also ends here when the roll fails.
    unit.stumbling = game_random_unit() < 0.02;
    if (unit.stumbling) {
        unit.stumble_clock = 0;
        interval = game_random_unit() + 2.0;
    }
    if (game_random_unit() >= 0.06) {
        unit.wandering = false;
        return;
    }
    const double r6 = game_random_unit();
    unit.wandering = true;
    const double r7 = game_random_unit();
    const double r8 = game_random_unit();
    // Replaces a longer wait set by the stumble above: a unit that both stumbles and wanders
    // chooses again after 0.5 to 1 second.
    interval = r6 * 0.5 + 0.5;
    const double angle = r7 * 2.0 * std::numbers::pi;
    // The root spreads the points evenly over the area of a ring from 100 to 200 px. A draw of 0.5
    // gives about 158 px rather than 150, since the outer part of the ring holds more area.
    const double distance = std::sqrt(10000.0 + 30000.0 * r8);
    unit.wander_point[0] = float(unit.x + distance * std::cos(angle));
    unit.wander_point[1] = float(unit.y + distance * std::sin(angle));
}

// A forced target is used for as long as it is live; after that the weighted search among the
// opposite side takes over. The choosers still receive it merely as a candidate, so a healer or an
// assassin may pick someone else.
void retarget_unit(Unit& unit, UnitMap& units, double now) {
    int64_t candidate = 0;
    if (unit.forced_target_id != 0 && live_unit(units, unit.forced_target_id))
        candidate = unit.forced_target_id;
    else
        candidate = nearest_unit_weighted({unit.x, unit.y}, unit.id, units, opposite_side_mask(unit), targetable_filter);

    const uint32_t tags = unit_tags(unit);
    TargetChoice choice;
    switch (unit_kind_of(unit)) {
    case unit_kind_witch_doctor: choice = choose_flask_target(unit, units, candidate); break;
    case unit_kind_assassin: choice = {assassin_target(unit, units, candidate), attack_plain}; break;
    case unit_kind_cryomancer: choice = {candidate, game_random_unit() < 0.05 ? attack_shard_fan : attack_slowing_bolt}; break;
    default:
        if (tags & unit_tag_healer)
            choice = choose_healer_target(unit, units, candidate);
        else
            choice = {unit.arrival_marked ? 0 : candidate, attack_plain};
    }
    unit.target_id = choice.target_id;
    unit.attack_variant = choice.variant;

    double interval = 0.45;
    update_drunken_wander(unit, units, interval);
    if (unit.retreat_requested) {
        // An assassin that has just killed falls back before it picks again.
        unit.retreat_requested = false;
        const double r = game_random_unit();
        const double a = unit.angle + std::numbers::pi + (0.6 * r - 0.3);
        unit.retreating = true;
        unit.retreat_point[0] = float(unit.x + 150.0 * std::cos(a));
        unit.retreat_point[1] = float(unit.y + 150.0 * std::sin(a));
        interval = 2.0;
    } else {
        unit.retreating = false;
    }
    unit.next_retarget_time = now + interval;
}
