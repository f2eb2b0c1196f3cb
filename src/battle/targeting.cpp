/*
 * Finds units by tags, removal keys, distance or physical overlap. The area query works in two
 * passes: the Box2D overlap callback only gathers unit ids, then each id is looked up in the unit
 * map and visited, so visitors run after the physics query has finished.
 */
#include "battle/targeting.h"

#include <algorithm>

#include "battle/units.h"

uint32_t unit_tags(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition ? definition->tags : 0u;
}

bool has_removal_key(const Unit& unit, uint32_t keys) {
    for (const StatusEffect& effect : unit.status_effects)
        if (effect.removal_keys & keys) return true;
    return false;
}

int64_t nearest_unit_excluding(b2Vec2 point, uint32_t mask, const std::vector<int64_t>& excluded,
                               const UnitMap& units) {
    int64_t best = 0;
    float best_distance = 3.40282347e+38f;
    for (const auto& [id, unit] : units) {
        if (!unit_is_live(unit) || (unit_tags(unit) & mask) != mask) continue;
        if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) continue;
        const float dx = unit.x - point.x, dy = unit.y - point.y;
        const float d = dx * dx + dy * dy;
        // The strict comparison lets the first unit in map order win a tie.
        if (d < best_distance) best_distance = d, best = id;
    }
    return best;
}

namespace {
struct QueryContext {
    std::vector<int64_t> ids;
};
bool collect(b2ShapeId shape, void* context) {
    auto* data = static_cast<UnitBodyUserData*>(b2Body_GetUserData(b2Shape_GetBody(shape)));
    auto& ids = static_cast<QueryContext*>(context)->ids;
    // A body with several overlapping shapes is reported once per shape; the search keeps its id
    // single.
    if (data && data->kind == 1 && std::find(ids.begin(), ids.end(), data->unit_id) == ids.end())
        ids.push_back(data->unit_id);
    return true;
}
}  // namespace

void query_units_in_area(const b2ShapeProxy& proxy, b2QueryFilter filter, UnitMap& units, b2WorldId world,
                         UnitVisitor visitor, void* user) {
    QueryContext context;
    b2World_OverlapShape(world, &proxy, filter, collect, &context);
    for (int64_t id : context.ids) {
        auto it = units.find(id);
        if (it == units.end()) continue;
        // A visitor that returns false ends the walk; ids without a unit in the map are skipped.
        if (!visitor(it->second, user)) return;
    }
}
