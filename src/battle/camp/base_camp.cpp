/*
 * Turns the warband's cards into camp units and runs them tick by tick: they train in a queue per
 * building, walk a fixed route from the door, then take a spot in the formation strip or near the
 * waiting spot. A path mover drives a unit until it arrives; from then on (in_camp) its physics
 * body and destination do. Temple offerings and the formation check end the tick, after movement
 * and arrivals. The formation check copies placement and position to the cards, from which
 * spawn_camp_unit builds a unit again.
 */
#include "battle/camp/base_camp.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_hooks.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/path_movers.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "state/game_state.h"

// Indexed by CampBuilding, as are building_waypoints and the game's building_queues, so the
// entries must keep the order of that enum.
const std::array<CampBuildingGeometry, camp_building_count> camp_buildings = {{
    {"barracks", {9, 259}, {89, 334}},
    {"hut", {32, 389}, {112, 464}},
    {"den", {177, 385}, {257, 460}},
    {"factory", {-13, 105}, {107, 195}},
}};

const std::array<Vec2, 4> temple_area = {{{372, 167}, {430, 210}, {488, 168}, {430, 112}}};

namespace {

const std::vector<Vec2> building_waypoints[camp_building_count] = {
    {{129, 284}, {188, 255}, {244, 172}},
    {{166, 404}, {244, 172}},
    {{255, 399}, {210, 312}, {244, 172}},
    {{155, 162}},
};
// Shared by all four buildings. It ends on the waiting spot (395, 320), so a walker is already
// there when it turns out not to fit under the cap.
const std::vector<Vec2> common_path_tail = {{268, 174}, {298, 207}, {291, 277}, {190, 375}, {270, 460}, {395, 320}};

constexpr float walk_speed = 100;        // px/s along the path out of a building
constexpr double default_training = 2.0;  // s, for a queued id that no longer has a unit

bool fast_simulation() { return updates_per_frame != 0; }

// Null once the card has left the warband; the unit can outlive it, so callers test the result.
Card* card_of(const Unit& unit) {
    const auto it = game_state.warband.find(unit.source_card_id);
    return it == game_state.warband.end() ? nullptr : &it->second;
}

Unit* camp_unit(int64_t id) {
    const auto it = game_state.camp_units.find(id);
    return it == game_state.camp_units.end() ? nullptr : &it->second;
}

// Zero inside the rectangle and on its edge, since both differences are then clamped to 0. For a
// strip starting at x 554, a point at x 550 level with it is 4 px away.
float distance_to_rect(Vec2 p, Rect r) {
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

bool inside_rect(Vec2 p, Rect r) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

void set_body_type(const Unit& unit, b2BodyType type) {
    if (b2Body_IsValid(unit.body)) b2Body_SetType(unit.body, type);
}

// Clearing the settle timer keeps an older countdown from expiring during the new walk and sending
// the unit off again.
void walk_to(Unit& unit, Vec2 point) {
    unit.destination[0] = point.x;
    unit.destination[1] = point.y;
    unit.has_destination = true;
    unit.settling = false;
    unit.settle_timer = 0;
}

// Two draws of game_rng_state: a point within 10 px of the waiting spot on each axis.
Vec2 near_waiting_spot() {
    // The first draw feeds y and the second x. Swapping them would change the spots that a given
    // random state produces.
    const double r1 = game_random_unit(), r2 = game_random_unit();
    return {float(waiting_spot.x + 20 * r2 - 10), float(waiting_spot.y + 20 * r1 - 10)};
}

void stop_loop_sound(Unit& unit) {
    if (unit.loop_sound != 0) unit.loop_sound = stop_sound_instance(unit.loop_sound);
}

}  // namespace

Rect formation_strip() {
    // At zoom 1.6 the strip is 370 px high, from y 135 to 505; at zoom 0.8 it is 185 px, from
    // 227.5 to 412.5. Only the height follows the zoom.
    const float height = game_state.zoom / 1.6f * 370.0f;
    return {strip_left, 320.0f - height / 2, strip_width, height};
}

CampBuilding building_for_definition(uint32_t definition) {
    // An unknown definition counts as no kind and falls through to the barracks, so each card has
    // a queue to go to.
    const UnitDefinition* d = find_unit_definition(definition);
    const int32_t kind = d ? d->kind : unit_kind_none;
    if (kind == unit_kind_shaman || kind == unit_kind_witch_doctor) return camp_building_hut;
    if (kind == unit_kind_catapult) return camp_building_factory;
    if (kind == unit_kind_dragon) return camp_building_den;
    return camp_building_barracks;
}

std::vector<Vec2> building_path(CampBuilding building) {
    std::vector<Vec2> path = building_waypoints[building];
    path.insert(path.end(), common_path_tail.begin(), common_path_tail.end());
    return path;
}

int64_t camp_unit_power_cost(const Unit& unit) {
    const double cost = unit.attributes[attribute_power_cost].value;
    // The clamp comes before the cast because converting a double outside the int64_t range is
    // undefined. A unit's cost is cut, 2.7 to 2, while a totem's product is rounded: an attribute
    // of 1.5 times a definition cost of 3 gives 5.
    if (unit.kind == UnitOrTotem::unit) return int64_t(std::trunc(std::clamp(cost, -1e15, 1e15)));
    if (unit.kind == UnitOrTotem::totem && unit.variant >= 0 && unit.variant < totem_kind_count)
        return int64_t(std::round(std::clamp(cost * double(game_content.totem_definitions[unit.variant].power_cost), -1e15, 1e15)));
    return 0;
}

int64_t camp_power_cap() {
    return int64_t(std::trunc(std::clamp(game_state.player_attributes[attribute_power].value, -1e15, 1e15)));
}

int32_t count_filled_warband_slots() {
    // Flags rather than a counter, so two cards holding the same slot count once.
    bool held[3] = {false, false, false};
    for (const auto& [id, card] : game_state.warband)
        if (card.sacrifice_slot >= 0 && card.sacrifice_slot <= 2) held[card.sacrifice_slot] = true;
    return int32_t(held[0]) + int32_t(held[1]) + int32_t(held[2]);
}

void clear_unit_selection() {
    for (auto& [id, unit] : game_state.camp_units) unit.selected = false;
    game_state.ui.selected_building = SelectedBuilding::none;
}

// The screen centre at x 480 gives 0 and the edges at 0 and 960 give -0.5 and 0.5; the clamp
// matters only for units far off screen, such as those parked at x -5000.
double camp_pan(float x) { return std::clamp((double(x) - 480.0) * 0.5 / 480.0, -1.0, 1.0); }

void update_base_camp(double dt) {
    GameState& g = game_state;
    if (fast_simulation()) {
        update_spawn_queues(dt);
        return;
    }
    // Runs ahead of the hover, drag and steering work, so those start from the recovered position
    // in the same tick.
    recover_escaped_units();
    update_building_sounds(dt);
    battle_hooks.update_camp_hover();
    battle_hooks.update_camp_drag(dt);
    update_spawn_queues(dt);
    update_path_movers(g.camp_paths, dt);

    const int64_t cap = camp_power_cap();
    const int64_t power = int64_t(warband_power());
    const Rect strip = formation_strip();

    int32_t placed_fighters = 0;
    int64_t nearest_id = 0;
    float nearest_distance = 0;
    for (auto& [id, unit] : g.camp_units) {
        // An unplaced unit that cannot be afforded may not stand in the strip. Its target x of 550
        // is 4 px left of the strip's edge, and its y is kept so that it leaves sideways.
        if (!unit.placed && camp_unit_power_cost(unit) + power > cap && inside_rect({unit.x, unit.y}, strip))
            walk_to(unit, {550, unit.y});
        if (unit.kind != UnitOrTotem::unit) continue;
        if (unit.placed) ++placed_fighters;
        const float d = distance_to_rect({unit.x, unit.y}, strip);
        // Id 0 stands for no candidate yet. Totems were skipped above, so they can neither count
        // as fighters nor be chosen.
        if (nearest_id == 0 || d < nearest_distance) {
            nearest_id = id;
            nearest_distance = d;
        }
    }

    bool arrival_fitted = false, save = false;
    for (auto& [id, unit] : g.camp_units) {
        // With no fighter placed, the one nearest the strip is sent in. The target is its own
        // position pulled at least 4 px inside the edges, so it takes the shortest way and
        // update_formation can then place it if the cap allows.
        if (placed_fighters == 0 && id == nearest_id)
            walk_to(unit, {std::clamp(unit.x, 558.0f, 720.0f),
                           std::clamp(unit.y, strip.y + 4, strip.y + strip.h - 4)});
        const PathMover* path = unit.path_id != 0 ? find_path_mover(g.camp_paths, unit.path_id) : nullptr;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        float speed_sq = 0;
        if (b2Body_IsValid(unit.body)) {
            const b2Vec2 v = b2Body_GetLinearVelocity(unit.body) * pixels_per_metre;
            speed_sq = v.x * v.x + v.y * v.y;
        }
        // The phase advances while the unit moves, on its route or faster than about 0.03 px/s,
        // and stands still otherwise. Dragons advance it even at rest.
        if (path || speed_sq > 0.001f || (definition && definition->kind == unit_kind_dragon))
            unit.random_phase += float(dt);

        if (unit.in_camp) {
            // Comparing the timer before and after the step makes this fire just once, in the tick
            // where it crosses zero. A unit pushed more than 2 px off its destination then walks
            // back, unless the player has it selected.
            const float before = unit.settle_timer;
            unit.settle_timer -= float(dt);
            const float away = std::hypot(unit.destination[0] - unit.x, unit.destination[1] - unit.y);
            if (before > 0 && unit.settle_timer <= 0 && !unit.selected && away > 2.0f)
                walk_to(unit, {unit.destination[0], unit.destination[1]});
            // steer_body_towards clears has_destination on arrival, so the change across the call
            // marks the arrival tick. The body turns dynamic again, undoing the kinematic type
            // that choose_unit_destination gave it, and the new position is saved.
            const bool was_walking = unit.has_destination;
            steer_body_towards(unit, dt);
            if (was_walking && !unit.has_destination) {
                set_body_type(unit, b2_dynamicBody);
                save = true;
            }
            if (unit.kind == UnitOrTotem::totem) {
                if (unit.has_destination)
                    start_totem_drag_sound(unit);
                else
                    stop_loop_sound(unit);
            }
        } else if (path) {
            // On the route the mover owns the position; the body is brought along only at the end,
            // by the teleport below.
            unit.x = path->x;
            unit.y = path->y;
            unit.angle = path->heading;
            if (unit.kind == UnitOrTotem::totem) start_totem_drag_sound(unit);
            // Hands the unit over from path to body. The card is marked placed before the save, so
            // a reload puts the unit in the camp at once instead of training it again.
            if (path->finished) {
                remove_path_mover(g.camp_paths, unit.path_id);
                unit.path_id = 0;
                unit.in_camp = true;
                if (Card* card = card_of(unit)) card->placed = true;
                teleport_unit_body(unit, unit.x, unit.y);
                if (choose_unit_destination(unit, false)) arrival_fitted = true;
                battle_hooks.save_current_game();
            }
        }
        if (unit.loop_sound != 0) set_instance_pan(unit.loop_sound, camp_pan(unit.x));
    }

    // A newcomer bound for the strip may push its way through the others. Those standing still
    // record their present position as destination, which gives them a place to return to.
    if (arrival_fitted) {
        for (auto& [id, unit] : g.camp_units) {
            if (unit.has_destination || unit.settling) continue;
            unit.settling = true;
            unit.destination[0] = unit.x;
            unit.destination[1] = unit.y;
            unit.settle_timer = 0;
        }
    }
    // Offerings go first: an offered unit is erased, so it no longer takes up power when the
    // formation is summed.
    const bool offered = update_temple_offerings();
    const bool changed = update_formation();
    if (offered || changed || save) battle_hooks.save_current_game();
}

void update_spawn_queues(double dt) {
    GameState& g = game_state;
    for (int32_t i = 0; i < camp_building_count; ++i) {
        BuildingQueue& queue = g.building_queues[i];
        if (queue.unit_ids.empty()) {
            queue.elapsed = 0;
            continue;
        }
        queue.elapsed += dt;
        Unit* unit = camp_unit(queue.unit_ids.front());
        // Read anew each tick, so a changed training time also affects the unit already in
        // training.
        queue.duration = unit ? unit->attributes[attribute_training_time].value : default_training;
        if (queue.elapsed < queue.duration) continue;

        const CampBuildingGeometry& building = camp_buildings[i];
        // The low two bits pick one of four variants. The key passed next is built from variant 0,
        // so it is the same whichever one plays.
        game_rng_state = rng_step(game_rng_state);
        const int32_t first_sound = sound_id_of("training_complete", 0);
        play_sound_throttled(sound_id_of("training_complete", int32_t(game_rng_state & 3)), first_sound + 900000,
                             sound_group_camp, 0.3, camp_pan(building.door.x), 0.2);
        if (unit) {
            Card* card = card_of(*unit);
            // Three ways in: fast simulation drops the unit at the middle of the strip, the
            // deployment ritual puts it straight on its spot, and otherwise it walks. Only the
            // first two mark the card placed here; a walker's card waits for the end of the route.
            if (fast_simulation()) {
                unit->in_camp = true;
                unit->has_destination = false;
                teleport_unit_body(*unit, fast_simulation_arrival.x, fast_simulation_arrival.y);
                unit->x = fast_simulation_arrival.x;
                unit->y = fast_simulation_arrival.y;
                if (card) {
                    card->placed = true;
                    card->camp_position[0] = unit->x;
                    card->camp_position[1] = unit->y;
                }
            } else if (g.player_attributes[attribute_deployment_ritual].value > 0) {
                unit->in_camp = true;
                unit->path_id = 0;
                // Must precede the effects, which use the unit's new position as the end of the
                // beam and for the pan.
                choose_unit_destination(*unit, true);
                const Colour tint = card ? rarity_color(card->rarity) : Colour{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
                spawn_line_effect(g.camp_effects, building.door, 0, {0, 0}, "vfx-totem-beam-action",
                                  {unit->x, unit->y}, {tint.r * 1.5f, tint.g * 1.5f, tint.b * 1.5f, tint.a});
                spawn_teleport_in_effect(g.camp_effects, *unit, sound_group_camp, camp_pan(unit->x), 2.0f);
                if (card) {
                    card->placed = true;
                    card->camp_position[0] = unit->x;
                    card->camp_position[1] = unit->y;
                }
            } else {
                unit->path_id = add_path_mover(g.camp_paths, building_path(CampBuilding(i)), walk_speed);
            }
        }
        // The id goes even if its unit no longer exists, or the queue would stall on it. Time
        // beyond the duration is dropped, so a building releases at most one unit per call.
        queue.unit_ids.erase(queue.unit_ids.begin());
        queue.elapsed = 0;
    }
}

bool choose_unit_destination(Unit& unit, bool immediate) {
    GameState& g = game_state;
    const bool fits = fast_simulation() || camp_unit_power_cost(unit) + int64_t(warband_power()) <= camp_power_cap();
    Vec2 destination;
    if (!fits) {
        destination = near_waiting_spot();
    } else {
        const Rect strip = formation_strip();
        // Totems and units alike become obstacles, but only those whose circle reaches into the
        // strip, since candidates are drawn from nowhere else.
        std::vector<CampObstacle> obstacles;
        for (const auto& [id, other] : g.camp_units) {
            const float r = other.radius * pixels_per_metre;
            if (circle_rect_overlap(other.x, other.y, r, strip.x, strip.y, strip.w, strip.h))
                obstacles.push_back({other.x, other.y, r});
        }
        destination = find_free_formation_spot(unit, strip, obstacles, immediate);
    }
    unit.destination[0] = destination.x;
    unit.destination[1] = destination.y;
    unit.settling = false;
    unit.settle_timer = 0;
    if (!immediate) {
        unit.has_destination = true;
        // A kinematic body is not pushed by collisions, so the walker reaches its spot through a
        // crowd. One that does not fit keeps its body type.
        if (fits) set_body_type(unit, b2_kinematicBody);
        return fits;
    }
    unit.has_destination = false;
    // An immediate arrival is placed here already, without waiting for the next formation check.
    unit.placed = fits;
    if (b2Body_IsValid(unit.body)) {
        teleport_unit_body(unit, destination.x, destination.y);
    } else {
        unit.x = destination.x;
        unit.y = destination.y;
    }
    set_body_type(unit, b2_dynamicBody);
    return fits;
}

Vec2 find_free_formation_spot(const Unit& unit, Rect strip, const std::vector<CampObstacle>& obstacles, bool centred) {
    float fraction = 0.5f;
    if (!centred) {
        if (const UnitDefinition* d = find_unit_definition(unit.definition)) {
            fraction = d->formation_position;
            // Mirrors the preferred column for definitions tagged player side and not enemy: a
            // position of 0.2 becomes 0.8, which is x 690 in a strip from 554 to 724.
            if ((d->tags & unit_tag_player_side) && !(d->tags & unit_tag_enemy)) fraction = 1 - fraction;
        }
    }
    const float preferred_x = strip.x + fraction * strip.w;
    const float centre_y = strip.y + strip.h / 2;
    const float own_radius = unit.radius * pixels_per_metre;
    bool found = false;
    float best_score = 0;
    Vec2 best;
    // Random sampling without an early exit: the best of 256 points wins, and the number of random
    // draws does not depend on how crowded the strip is.
    for (int32_t i = 0; i < 256; ++i) {
        const float x = float(strip.x + game_random_unit() * strip.w);
        const float y = float(strip.y + game_random_unit() * strip.h);
        const bool blocked = std::any_of(obstacles.begin(), obstacles.end(), [&](const CampObstacle& o) {
            const float reach = own_radius + o.radius;
            // Squared distances avoid a root; circles that just touch count as blocked.
            return reach * reach >= (o.x - x) * (o.x - x) + (o.y - y) * (o.y - y);
        });
        if (blocked) continue;
        // Height weighs less than the column: 30 px off the centre line costs 9, as much as 9 px
        // sideways.
        const float score = std::abs(centre_y - y) * 0.3f + std::abs(preferred_x - x);
        if (!found || score < best_score) {
            found = true;
            best_score = score;
            best = {x, y};
        }
    }
    if (found) return best;
    // With every sample blocked the unit still gets a point in its column, which may overlap
    // others.
    return {preferred_x, float(strip.y + game_random_unit() * strip.h)};
}

void spawn_camp_unit(const Card& card) {
    GameState& g = game_state;
    if (card.sacrifice_slot >= 0 && card.sacrifice_slot <= 2) return;
    ++unit_id_counter;
    Unit& unit = get_or_create_unit(g.camp_units);
    unit.id = unit_id_counter;
    unit.kind = card.kind;
    unit.definition = card.definition;
    unit.variant = card.variant;
    // A card placed in the camp (or given a spot, as the starting card is)
    // stands there at once; any other walks out of its building.
    if (card.placed) {
        // A damaged save must not put a NaN into the camp world.
        const bool finite = std::isfinite(card.camp_position[0]) && std::isfinite(card.camp_position[1]);
        unit.x = finite ? card.camp_position[0] : waiting_spot.x;
        unit.y = finite ? card.camp_position[1] : waiting_spot.y;
        unit.in_camp = true;
    } else {
        // Parked far off screen while it trains; being outside in_camp keeps recover_escaped_units
        // from fetching it.
        unit.x = -5000;
        unit.y = 0;
        g.building_queues[building_for_definition(card.definition)].unit_ids.push_back(unit.id);
    }
    unit.placed = card.active;
    unit.source_card_id = card.id;
    init_unit(unit, g.camp_world, game_rng_state);
    if (!b2Body_IsValid(unit.body)) return;
    // Camp units stand still until steered and do not bounce off each other.
    b2Body_SetLinearVelocity(unit.body, {0, 0});
    const int count = b2Body_GetShapeCount(unit.body);
    std::vector<b2ShapeId> shapes(size_t(std::max(count, 0)));
    if (count > 0) b2Body_GetShapes(unit.body, shapes.data(), count);
    // The two factors halve the radius. The circle shapes must follow, and the mass is recomputed
    // at the end because resizing changes it.
    unit.radius *= 0.625f * 0.8f;
    for (b2ShapeId shape : shapes) {
        if (!b2Shape_IsValid(shape)) continue;
        b2Shape_SetRestitution(shape, 0);
        if (b2Shape_GetType(shape) != b2_circleShape) continue;
        b2Circle circle = b2Shape_GetCircle(shape);
        circle.radius = std::max(unit.radius, 0.0f);
        b2Shape_SetCircle(shape, &circle);
    }
    b2Body_SetType(unit.body, unit.has_destination ? b2_kinematicBody : b2_dynamicBody);
    b2Body_ApplyMassFromShapes(unit.body);
}

bool update_formation() {
    GameState& g = game_state;
    const int64_t cap = camp_power_cap();
    int64_t sum = 0;
    // First pass: placed units keep their place in iteration order while the cap lasts. With a cap
    // of 10 and costs 4, 5 and 3, the third would make 12 and is dropped.
    for (auto& [id, unit] : g.camp_units) {
        if (!unit.placed) continue;
        const int64_t cost = camp_unit_power_cost(unit);
        if (sum + cost > cap)
            unit.placed = false;
        else
            sum += cost;
    }
    const Rect strip = formation_strip();
    for (auto& [id, unit] : g.camp_units) {
        const int64_t cost = camp_unit_power_cost(unit);
        const bool inside = inside_rect({unit.x, unit.y}, strip);
        // Second pass: position decides. A unit leaving the strip frees its cost at once for those
        // visited after it.
        if (inside && !unit.placed && sum + cost <= cap) {
            unit.placed = true;
            sum += cost;
        } else if (!inside && unit.placed) {
            unit.placed = false;
            sum -= cost;
        }
    }
    // Must compare before the loops below overwrite the cards' flags.
    bool changed = false;
    for (const auto& [id, unit] : g.camp_units)
        if (const Card* card = card_of(unit); card && card->active != unit.placed) changed = true;
    // Clears cards that have no camp unit, such as those still held by the temple; the next loop
    // sets the flag again for the rest.
    for (auto& [id, card] : g.warband)
        if (card.kind == UnitOrTotem::unit) card.active = false;
    for (const auto& [id, unit] : g.camp_units) {
        Card* card = card_of(unit);
        if (!card) continue;
        card->active = unit.placed;
        card->camp_position[0] = unit.x;
        card->camp_position[1] = unit.y;
    }
    if (changed) recompute_all_attributes();
    return changed;
}

bool update_temple_offerings() {
    GameState& g = game_state;
    if (!b2World_IsValid(g.camp_world)) return false;
    b2Vec2 corners[4];
    for (size_t i = 0; i < 4; ++i) corners[i] = {temple_area[i].x / pixels_per_metre, temple_area[i].y / pixels_per_metre};
    const b2ShapeProxy proxy = b2MakeProxy(corners, 4, 0.5f);
    std::vector<int64_t> ids;
    // The query only gathers ids. Offering destroys bodies, which must not happen while the world
    // is being queried.
    b2World_OverlapShape(g.camp_world, &proxy, {collision_query, collision_any_unit}, collect_unit_ids_callback, &ids);
    TempleOffering flags;
    for (int64_t id : ids) {
        const Unit* unit = camp_unit(id);
        if (!unit || !b2Body_IsValid(unit->body) || !b2Body_IsEnabled(unit->body)) continue;
        offer_unit_to_temple(id, flags);
    }
    if (flags.was_selected) {
        clear_unit_selection();
        g.ui.selected_building = SelectedBuilding::temple;
    }
    return flags.offered;
}

bool offer_unit_to_temple(int64_t unit_id, TempleOffering& flags) {
    GameState& g = game_state;
    Unit* unit = camp_unit(unit_id);
    // Only a unit sent to the temple is taken; one that merely crosses the area on another errand
    // stays.
    if (!unit || !unit->has_destination || !unit->to_temple) return false;
    unit->has_destination = false;
    unit->to_temple = false;
    if (count_filled_warband_slots() >= 3) {
        flags = TempleOffering{};
        return false;
    }
    if (Card* card = card_of(*unit)) {
        bool held[3] = {false, false, false};
        for (const auto& [id, other] : g.warband)
            if (other.sacrifice_slot >= 0 && other.sacrifice_slot <= 2) held[other.sacrifice_slot] = true;
        // Takes the lowest free slot: with 0 and 2 held, the card gets 1.
        for (int32_t slot = 0; slot < 3; ++slot) {
            if (held[slot]) continue;
            card->sacrifice_slot = slot;
            break;
        }
    }
    flags.offered = true;
    flags.was_selected = flags.was_selected || unit->selected;
    destroy_unit_body(g.camp_world, *unit);
    g.camp_units.erase(unit_id);
    return true;
}

void update_building_sounds(double dt) {
    GameState& g = game_state;
    for (int32_t i = 0; i < camp_building_count; ++i) {
        BuildingQueue& q = g.building_queues[i];
        // The fade runs between 0 and 0.5 s in either direction, so turning the sound off midway
        // fades from the level reached.
        q.ambient_fade = std::clamp(q.ambient_fade + (q.ambient_on ? dt : -dt), 0.0, 0.5);
        if (q.elapsed > 0.5 && q.ambient_sound == 0) {
            q.ambient_fade = 0;
            q.ambient_on = true;
            q.ambient_sound = play_sound_instance(sound_id_of("healing_wave", 0), true, sound_group_camp, 0, 0);
        } else if (q.elapsed <= 0.5 && q.ambient_sound != 0) {
            q.ambient_on = false;
        }
        if (q.ambient_sound == 0) continue;
        // Smoothstep over the fade: 0.125 s gives h 0.25 and a volume of about 0.16. Outside the
        // card view the volume is 0, but the loop keeps running.
        const double h = std::clamp(2 * q.ambient_fade, 0.0, 1.0);
        const double volume = (3 - 2 * h) * h * h * (g.ui.hud_view == hud_view_cards ? 1.0 : 0.0);
        set_instance_volume(q.ambient_sound, volume);
        set_instance_pan(q.ambient_sound, camp_pan(camp_buildings[i].door.x));
        // Stops only after the fade has run out; until then the handle stays set and no second
        // loop can start.
        if (!q.ambient_on && q.ambient_fade <= 0) q.ambient_sound = stop_sound_instance(q.ambient_sound);
    }
}

void start_totem_drag_sound(Unit& unit) {
    if (unit.loop_sound != 0) return;
    unit.loop_sound = play_sound_instance(sound_id_of("totem_dragging", 0), true, sound_group_camp, 0.5, camp_pan(unit.x));
}

void recover_escaped_units() {
    GameState& g = game_state;
    const std::vector<b2Vec2>& points = g.field_chain.points;
    if (points.empty()) return;
    float left = points[0].x, right = points[0].x, bottom = points[0].y, top = points[0].y;
    for (const b2Vec2& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    for (auto& [id, unit] : g.camp_units) {
        if (!unit.in_camp) continue;
        const float r = unit.radius * pixels_per_metre + 1;
        // The test uses the bounding box of the field's outline, with the unit's radius plus 1 px,
        // so a unit still touching the box is left alone.
        if (circle_rect_overlap(unit.x, unit.y, r, left, bottom, right - left, top - bottom)) continue;
        const Vec2 spot = near_waiting_spot();
        teleport_unit_body(unit, spot.x, spot.y);
        unit.x = spot.x;
        unit.y = spot.y;
        // The old destination is dropped too, or steering would lead the unit back out.
        unit.has_destination = false;
        unit.destination[0] = unit.destination[1] = 0;
        unit.settling = false;
        unit.settle_timer = 0;
        set_body_type(unit, b2_dynamicBody);
    }
}
