// Finding units on the battlefield: linear searches over a unit map for the
// nearest unit that matches a tag mask, the physics-world area queries with
// their callbacks, and the choice of a hook's target. Searches visit the map
// in ascending id order and keep the first of equally good candidates; they
// consider live units only (no totems, alive, not dying) and hold no state.
#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>

#include "content/unit_definitions.h"
#include "physics/physics.h"
#include "state/game_state.h"

// Accepts or refuses a candidate; `user` is the caller's pointer.
using UnitPredicate = bool (*)(const Unit& candidate, const void* user);

// A unit matches a mask when its definition's tags hold every bit of it.
bool unit_matches_mask(const Unit& unit, uint32_t mask);
uint32_t unit_tags(const Unit& unit);
const UnitDefinition& unit_definition(const Unit& unit);
// The player-side tag without the enemy tag; every other unit fights for the enemy.
bool is_player_side_tags(uint32_t tags);
// The side a unit of these tags fights for.
UnitSide side_of_tags(uint32_t tags);
// The unit carries a status effect with one of the removal `keys`.
bool has_removal_key(const Unit& unit, uint32_t keys);

// During a battle tick the walks over the battle units in id order (the
// nearest-unit searches, the movement pass, the bosses, the level's end, the
// camera) go through a list of them kept in id order with their tags (a
// unit's definition, and so its tags, stays for life) rather than the map's
// tree: the searches pass over the other side's units without a look at the
// unit. Units spawned since the list began are taken from the map after it.
// The list stands for the map only while nothing has left it unannounced: the
// unit scan drops each unit it erases, any other erasure calls
// forget_unit_search_list, and the walks check the count besides.
void begin_unit_search_list(const UnitMap& units, int64_t last_id_before);
void end_unit_search_list();
void forget_unit_search_list();
// The unit scan erased the unit of this id: the list goes on without it.
void drop_from_unit_search_list(int64_t id);
// Before the unit scan: the units spawned since the list began (a level's
// wave) join it, so that the scan's many searches find them listed; a list
// that no longer stands for the map is made again.
void catch_up_unit_search_list(const UnitMap& units);

struct UnitListEntry {
    const Unit* unit = nullptr;
    int64_t id = 0;
    uint32_t tags = 0;
};
// The list's entries when it stands for `units`: those of ids up to
// `last_id_before`, the rest of the map coming after them.
struct UnitListView {
    const UnitListEntry* entries = nullptr;
    size_t count = 0;
    int64_t last_id_before = 0;
};
bool unit_search_list_view(const UnitMap& units, UnitListView& view);

// Visits the units of `list` (a view of `units`), then the map's units after
// it, in id order: the visitor takes the id, the unit and its tags. Units
// spawned by the visits are visited too, as in a walk over the map.
template <typename Map, typename Visit>
void visit_listed_units(Map& units, const UnitListView& list, Visit visit) {
    using UnitRef = std::conditional_t<std::is_const_v<Map>, const Unit&, Unit&>;
    // The list's units are the map's own nodes, so a visit may change them;
    // a spawn during the visits adds to the map, not the list.
    for (size_t i = 0; i < list.count; ++i)
        visit(list.entries[i].id, const_cast<UnitRef>(*list.entries[i].unit), list.entries[i].tags);
    for (auto it = units.upper_bound(list.last_id_before); it != units.end(); ++it)
        visit(it->first, it->second, unit_tags(it->second));
}

// Visits every unit of the map in id order, as a walk over the map would,
// through the list where it stands for the map.
template <typename Map, typename Visit>
void for_each_unit_in_id_order(Map& units, Visit visit) {
    UnitListView list;
    if (unit_search_list_view(units, list)) {
        visit_listed_units(units, list, visit);
        return;
    }
    for (auto& [id, unit] : units) visit(id, unit, unit_tags(unit));
}

// The bosses among the battle units, from one walk over them in id order.
struct BossCensus {
    bool live_boss = false;  // a live unit with the boss tag
    // Alive enemy-tagged bosses: their health (at least 0) and their greatest health.
    double enemy_boss_health = 0;
    double enemy_boss_max_health = 0;
};
// Walks the battle units, or, between hold_boss_census and
// release_boss_census, answers from the first walk since the hold: the
// caller holds it only where no battle unit changes between the walk and
// the last census asked for.
BossCensus battle_boss_census();
void hold_boss_census();
void release_boss_census();

// Nearest by squared distance, other than `own_id`; 0 when none.
int64_t nearest_unit(b2Vec2 point, int64_t own_id, const UnitMap& units, uint32_t mask,
                     UnitPredicate predicate = nullptr, const void* user = nullptr);
// Nearest by |dx| + 1.5 |dy|: vertical separation counts one and a half times.
int64_t nearest_unit_weighted(b2Vec2 point, int64_t own_id, const UnitMap& units, uint32_t mask,
                              UnitPredicate predicate = nullptr, const void* user = nullptr);
// Up to five player-side fighters near `point`, in the order their slots were
// filled and replaced (not sorted by distance).
std::vector<int64_t> nearest_units(b2Vec2 point, const UnitMap& units);
// Nearest by squared distance whose id is not in `excluded`.
int64_t nearest_unit_excluding(b2Vec2 point, uint32_t mask, const std::vector<int64_t>& excluded,
                               const UnitMap& units);

// Visits the units whose shapes overlap the proxy (metres) in `world`, each
// once, in the order of first hit, skipping ids missing from `units` and
// invalid or disabled bodies. Stops when the visitor returns false. Units are
// not tested for being alive: visitors do that.
using UnitVisitor = bool (*)(Unit& unit, void* user);
void query_units_in_area(const b2ShapeProxy& proxy, b2QueryFilter filter, UnitMap& units, b2WorldId world,
                         UnitVisitor visitor, void* user);
// query_units_in_area over the battle units in the battle world, for a circle
// given in pixels and a query of category collision_query with `mask`.
void query_units_in_circle(float x, float y, float radius, uint64_t mask, UnitVisitor visitor, void* user);
// Context: a std::vector<int64_t> of ids without repeats.
bool collect_unit_ids_callback(b2ShapeId shape, void* context);

struct NearestQueryContext {
    float x = 0, y = 0;  // query point, pixels
    float max_distance_squared = 3.40282347e+38f;
    const UnitMap* units = nullptr;
    int64_t best_id = 0;
    float best_distance_squared = 3.40282347e+38f;
};
bool nearest_unit_query_callback(b2ShapeId shape, void* context);

// The unit id of a shape's body, or 0 when it carries no unit.
int64_t unit_id_of_shape(b2ShapeId shape);

// Live, not a boss, strictly to the right of `point` and strictly nearer than `range`.
bool is_hookable(b2Vec2 point, float range, const Unit& candidate);
// is_hookable from the hooker with its hook range, and held by none of its busy hooks.
bool hook_target_filter(const Unit& candidate, const void* hooker);
// Chooses a target for the hooker's idle hook; the hook starts extending when one is found
// (true). Finding none changes nothing.
bool pick_hook_target(const Unit& hooker, UnitHook& hook);
