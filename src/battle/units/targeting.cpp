#include "battle/units/targeting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <vector>

#include "battle/collision_categories.h"
#include "content/game_content.h"
#include "platform/random.h"

uint32_t unit_tags(const Unit& unit) {
    const auto& definitions = game_content.unit_definitions;
    return unit.definition < definitions.size() ? definitions[unit.definition].tags : 0;
}

bool unit_matches_mask(const Unit& unit, uint32_t mask) { return (unit_tags(unit) & mask) == mask; }

const UnitDefinition& unit_definition(const Unit& unit) { return game_content.unit_definitions.at(unit.definition); }

UnitSide side_of_tags(uint32_t tags) {
    return (tags & unit_tag_enemy) ? side_enemy : (tags & unit_tag_player_side) ? side_player : side_neither;
}

bool is_player_side_tags(uint32_t tags) {
    return (tags & (unit_tag_player_side | unit_tag_enemy)) == unit_tag_player_side;
}

bool has_removal_key(const Unit& unit, uint32_t keys) {
    for (const StatusEffect& effect : unit.status_effects)
        if (effect.removal_keys & keys) return true;
    return false;
}

namespace {

float distance_squared(b2Vec2 point, const Unit& unit) {
    const float dx = unit.x - point.x, dy = unit.y - point.y;
    return dx * dx + dy * dy;
}

struct SearchList {
    bool active = false;
    const UnitMap* units = nullptr;
    int64_t last_id_before = 0;
    std::vector<UnitListEntry> entries;  // kept, so that a tick allocates nothing once grown
} search_list;

// The search over the pass's list: the same candidates as the map walk,
// and of them the lowest score, of equal scores the lowest id, which is the
// one the walk in id order keeps (it takes its first candidate at any score
// up to FLT_MAX and never one that is not a number). False when the list
// does not stand for the map.
template <typename Score>
bool best_unit_of_list(const UnitMap& units, int64_t own_id, uint32_t mask, UnitPredicate predicate,
                       const void* user, Score score, int64_t& best_id) {
    UnitListView list;
    if (!unit_search_list_view(units, list)) return false;
    bool found = false;
    float best = FLT_MAX;
    // The list and the spawned units after it come in ascending id order, so
    // once a candidate is kept only a strictly lower score can replace it:
    // the score (two coordinates) is looked at before the liveness and the
    // predicate, which cannot make a unit that scores no lower win. The
    // checks hold no state, so skipping them changes nothing else.
    auto consider = [&](const Unit& unit, int64_t id) {
        const float value = score(unit);
        if (found && !(value < best)) return;
        if (id == own_id || !unit_is_live(unit)) return;
        if (predicate && !predicate(unit, user)) return;
        if (!(value <= FLT_MAX)) return;
        if (!found || value < best || (value == best && id < best_id)) {
            found = true;
            best = value;
            best_id = id;
        }
    };
    visit_listed_units(units, list, [&](int64_t id, const Unit& unit, uint32_t tags) {
        if ((tags & mask) == mask) consider(unit, id);
    });
    if (!found) best_id = 0;
    return true;
}

// The live matching unit with the smallest score; the first one wins ties.
template <typename Score>
int64_t best_unit(const UnitMap& units, int64_t own_id, uint32_t mask, UnitPredicate predicate, const void* user,
                  Score score) {
    int64_t best_id = 0;
    if (best_unit_of_list(units, own_id, mask, predicate, user, score, best_id)) return best_id;
    float best = FLT_MAX;
    for (const auto& [id, unit] : units) {
        // Whether the unit would be kept depends on the score alone, so that
        // comes first; the checks after it hold no state, so a score that
        // would be refused skips them.
        const float value = score(unit);
        if (!(best_id == 0 ? value <= best : value < best)) continue;
        if (id == own_id || !unit_is_live(unit) || !unit_matches_mask(unit, mask)) continue;
        if (predicate && !predicate(unit, user)) continue;
        best = value;
        best_id = id;
    }
    return best_id;
}

}  // namespace

namespace {

struct HeldCensus {
    bool held = false;
    bool taken = false;
    BossCensus census;
} held_census;

BossCensus walk_boss_census(const UnitMap& units) {
    BossCensus census;
    constexpr uint32_t enemy_boss = unit_tag_enemy | unit_tag_boss;
    for_each_unit_in_id_order(units, [&](int64_t, const Unit& unit, uint32_t tags) {
        if (!unit.alive) return;
        if (!unit.dying && unit.kind == UnitOrTotem::unit && (tags & unit_tag_boss)) census.live_boss = true;
        if ((tags & enemy_boss) != enemy_boss) return;
        census.enemy_boss_health += std::max(0.0, unit.health);
        census.enemy_boss_max_health += unit.attributes[attribute_health].value;
    });
    return census;
}

}  // namespace

BossCensus battle_boss_census() {
    if (!held_census.held) return walk_boss_census(game_state.battle_units);
    if (!held_census.taken) {
        held_census.census = walk_boss_census(game_state.battle_units);
        held_census.taken = true;
    }
    return held_census.census;
}

void hold_boss_census() { held_census = {true, false, {}}; }

void release_boss_census() { held_census = {}; }

void begin_unit_search_list(const UnitMap& units, int64_t last_id_before) {
    search_list.entries.clear();
    search_list.units = &units;
    search_list.last_id_before = last_id_before;
    // An id of 0 is what a body without a unit reads as, and the map walk's
    // ties treat it apart: such a map is left to the walk.
    search_list.active = units.empty() || units.begin()->first != 0;
    if (!search_list.active) return;
    for (auto it = units.begin(); it != units.end() && it->first <= last_id_before; ++it)
        search_list.entries.push_back({&it->second, it->first, unit_tags(it->second)});
}

void end_unit_search_list() {
    search_list.active = false;
    search_list.units = nullptr;
}

void forget_unit_search_list() { search_list.active = false; }

void drop_from_unit_search_list(int64_t id) {
    if (!search_list.active) return;
    auto& entries = search_list.entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const UnitListEntry& e, int64_t wanted) { return e.id < wanted; });
    if (at != entries.end() && at->id == id) entries.erase(at);
}

void catch_up_unit_search_list(const UnitMap& units) {
    UnitListView view;
    if (!unit_search_list_view(units, view)) {
        begin_unit_search_list(units, unit_id_counter);
        return;
    }
    // Every unit of the map is listed now, so the list's bound moves up to
    // the last of them; a unit of a lower id still to come fails the count.
    for (auto it = units.upper_bound(search_list.last_id_before); it != units.end(); ++it) {
        search_list.entries.push_back({&it->second, it->first, unit_tags(it->second)});
        search_list.last_id_before = it->first;
    }
}

bool unit_search_list_view(const UnitMap& units, UnitListView& view) {
    if (!search_list.active || search_list.units != &units) return false;
    const auto spawned = units.upper_bound(search_list.last_id_before);
    if (search_list.entries.size() + size_t(std::distance(spawned, units.end())) != units.size()) return false;
    view = {search_list.entries.data(), search_list.entries.size(), search_list.last_id_before};
    return true;
}

int64_t nearest_unit(b2Vec2 point, int64_t own_id, const UnitMap& units, uint32_t mask, UnitPredicate predicate,
                     const void* user) {
    return best_unit(units, own_id, mask, predicate, user,
                     [&](const Unit& unit) { return distance_squared(point, unit); });
}

int64_t nearest_unit_weighted(b2Vec2 point, int64_t own_id, const UnitMap& units, uint32_t mask,
                              UnitPredicate predicate, const void* user) {
    return best_unit(units, own_id, mask, predicate, user, [&](const Unit& unit) {
        return std::fabs(unit.x - point.x) + 1.5f * std::fabs(unit.y - point.y);
    });
}

std::vector<int64_t> nearest_units(b2Vec2 point, const UnitMap& units) {
    struct Slot {
        float distance = FLT_MAX;
        int64_t id = 0;
    };
    Slot slots[5];
    int worst = 0;
    for (const auto& [id, unit] : units) {
        if (id == 0 || !unit_is_live(unit) || !unit_matches_mask(unit, unit_tag_player_side | unit_tag_fighter)) continue;
        const float d = distance_squared(point, unit);
        if (!(d < slots[worst].distance)) continue;
        slots[worst] = {d, id};
        worst = 0;
        for (int i = 1; i < 5; ++i)
            if (slots[i].distance > slots[worst].distance) worst = i;
    }
    std::vector<int64_t> result;
    for (const Slot& slot : slots)
        if (slot.id != 0) result.push_back(slot.id);
    return result;
}

int64_t nearest_unit_excluding(b2Vec2 point, uint32_t mask, const std::vector<int64_t>& excluded,
                               const UnitMap& units) {
    return best_unit(
        units, 0, mask,
        [](const Unit& unit, const void* list) {
            const auto& ids = *static_cast<const std::vector<int64_t>*>(list);
            return std::find(ids.begin(), ids.end(), unit.id) == ids.end();
        },
        &excluded, [&](const Unit& unit) { return distance_squared(point, unit); });
}

int64_t unit_id_of_shape(b2ShapeId shape) {
    const auto* data = static_cast<const UnitBodyUserData*>(b2Body_GetUserData(b2Shape_GetBody(shape)));
    if (!data || data->kind == BodyOwner::none) return 0;
    return data->unit_id;
}

bool collect_unit_ids_callback(b2ShapeId shape, void* context) {
    if (!context) return false;
    auto& ids = *static_cast<std::vector<int64_t>*>(context);
    const int64_t id = unit_id_of_shape(shape);
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return true;
}

void query_units_in_area(const b2ShapeProxy& proxy, b2QueryFilter filter, UnitMap& units, b2WorldId world,
                         UnitVisitor visitor, void* user) {
    if (!visitor || !b2World_IsValid(world)) return;
    std::vector<int64_t> ids;
    b2World_OverlapShape(world, &proxy, filter, collect_unit_ids_callback, &ids);
    for (int64_t id : ids) {
        auto found = units.find(id);
        if (found == units.end()) continue;
        const b2BodyId body = found->second.body;
        if (!b2Body_IsValid(body) || !b2Body_IsEnabled(body)) continue;
        if (!visitor(found->second, user)) return;
    }
}

void query_units_in_circle(float x, float y, float radius, uint64_t mask, UnitVisitor visitor, void* user) {
    const b2Vec2 centre{x / 20, y / 20};
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, radius / 20);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = mask;
    query_units_in_area(proxy, filter, game_state.battle_units, game_state.battle_world, visitor, user);
}

bool nearest_unit_query_callback(b2ShapeId shape, void* context) {
    auto* query = static_cast<NearestQueryContext*>(context);
    if (!query || !query->units) return false;
    const auto found = query->units->find(unit_id_of_shape(shape));
    if (found == query->units->end() || found->first == 0) return true;
    const float d = distance_squared({query->x, query->y}, found->second);
    if (d < query->max_distance_squared && d < query->best_distance_squared) {
        query->best_distance_squared = d;
        query->best_id = found->first;
    }
    return true;
}

bool is_hookable(b2Vec2 point, float range, const Unit& candidate) {
    if (!unit_is_live(candidate) || (unit_tags(candidate) & unit_tag_boss)) return false;
    if (!(candidate.x > point.x)) return false;
    return std::sqrt(distance_squared(point, candidate)) < range;
}

namespace {

bool held_by_busy_hook(const Unit& hooker, int64_t id) {
    for (const UnitHook& hook : hooker.hooks)
        if (hook.state != HookState::idle && hook.target_id == id) return true;
    return false;
}

float hook_range(const Unit& hooker) { return float(hooker.attributes[attribute_hook_range].value); }

}  // namespace

bool hook_target_filter(const Unit& candidate, const void* hooker_pointer) {
    const Unit& hooker = *static_cast<const Unit*>(hooker_pointer);
    return is_hookable({hooker.x, hooker.y}, hook_range(hooker), candidate) &&
           !held_by_busy_hook(hooker, candidate.id);
}

bool pick_hook_target(const Unit& hooker, UnitHook& hook) {
    const UnitMap& units = game_state.battle_units;
    const b2Vec2 position = {hooker.x, hooker.y};
    const float range = hook_range(hooker);
    // Casters and ranged fighters first: they are the ones worth pulling in.
    // Else the nearest hookable enemy (what nearest_unit with
    // hook_target_filter finds), sought in the same walk.
    std::vector<int64_t> wanted;
    int64_t nearest = 0;
    float nearest_distance = FLT_MAX;
    auto has = [](uint32_t tags, uint32_t mask) { return (tags & mask) == mask; };
    for_each_unit_in_id_order(units, [&](int64_t id, const Unit& unit, uint32_t tags) {
        // is_hookable, behind the hooker ruled out first.
        if (!(unit.x > position.x) || !unit_is_live(unit) || (tags & unit_tag_boss) ||
            !(std::sqrt(distance_squared(position, unit)) < range))
            return;
        if ((has(tags, 0x2002) || has(tags, 0x100a)) && !held_by_busy_hook(hooker, id)) wanted.push_back(id);
        if (id == hooker.id || !has(tags, unit_tag_enemy) || held_by_busy_hook(hooker, unit.id)) return;
        const float d = distance_squared(position, unit);
        if (nearest == 0 ? d <= nearest_distance : d < nearest_distance) {
            nearest_distance = d;
            nearest = id;
        }
    });
    int64_t target = nearest;
    if (!wanted.empty()) {
        game_rng_state = rng_step(game_rng_state);
        target = wanted[game_rng_state % wanted.size()];
    }
    if (target == 0) return false;
    hook.state = HookState::extending;
    hook.max_length = range * 1.5f;
    hook.length = 0;
    hook.target_id = target;
    return true;
}
