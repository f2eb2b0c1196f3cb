#include "battle/units/neighbour_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool neighbour_grid_enabled = true;

namespace {

constexpr float cell_metres = 2.0f;
constexpr int max_cells = 1 << 16;
// Room (metres) for the rounding of the world query's own distance test: far
// above it anywhere on the field, far below the gaps the movement cares for.
constexpr float margin = 0.01f;
// The separation callback's reach (pixels).
constexpr float separation_reach_px = 50.0f;

// The same arithmetic as the movement's, so that sums agree to the bit.
float length(b2Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

struct Entry {
    const Unit* unit = nullptr;
    b2BodyId body = b2_nullBodyId;
    b2ShapeId shape = b2_nullShapeId;
    int64_t id = 0;        // the unit map's key
    int32_t order = 0;     // shape index: the world query reports in this order
    float x = 0, y = 0;    // body origin, metres
    float core_reach = 0;  // the farthest core point's distance from the origin
    float core_radius = 0;
    uint64_t category = 0, mask = 0;
};

struct Grid {
    b2WorldId world = b2_nullWorldId;
    uint64_t revision = 0, shape_revision = 0, structure_revision = 0;
    const UnitMap* units = nullptr;
    size_t unit_count = 0;
    bool built = false;
    bool usable = false;
    float cell = cell_metres;
    float min_x = 0, min_y = 0;
    int columns = 0, rows = 0;
    float max_extent = 0;  // the largest core_reach + core_radius
    std::vector<uint32_t> cell_start;  // columns * rows + 1 offsets into entries
    std::vector<Entry> entries;        // by cell
    // Every entry as gathered; a step only moves them. Kept, with the scratch
    // of the build, so that a build allocates nothing once grown.
    std::vector<Entry> loose;
    std::vector<uint32_t> loose_cell, fill;
    std::vector<b2ShapeId> shapes;
    // Counts the gathers and the re-readings of filters, so that what is
    // found of one gather's entries is known to be of the entries as they
    // stand.
    uint64_t gathers = 0;
    // Whether the entries hold every shape a query with a given filter can
    // report, as last found for a gather.
    struct Completeness {
        uint64_t gather = 0;
        uint64_t category = 0, mask = 0;
        bool complete = false;
    };
    Completeness complete_for[2];
} grid;

// A neighbour's push with the shape index that orders it.
struct Push {
    int32_t order;
    b2Vec2 push;
};
std::vector<Push> pushes;

// The core of the shape as the world query tests it: how far its core points
// lie from the body origin at most, and the radius swept around them.
bool shape_reach(b2ShapeId shape, float& reach, float& radius) {
    auto farthest = [](const b2Vec2* points, int count) {
        float r = 0;
        for (int i = 0; i < count; ++i) r = std::max(r, length(points[i]));
        return r;
    };
    switch (b2Shape_GetType(shape)) {
    case b2_circleShape: {
        const b2Circle c = b2Shape_GetCircle(shape);
        reach = length(c.center);
        radius = c.radius;
        return true;
    }
    case b2_capsuleShape: {
        const b2Capsule c = b2Shape_GetCapsule(shape);
        const b2Vec2 points[2] = {c.center1, c.center2};
        reach = farthest(points, 2);
        radius = c.radius;
        return true;
    }
    case b2_polygonShape: {
        const b2Polygon p = b2Shape_GetPolygon(shape);
        if (p.count <= 0) return false;
        reach = farthest(p.vertices, p.count);
        radius = p.radius;
        return true;
    }
    case b2_segmentShape: {
        const b2Segment s = b2Shape_GetSegment(shape);
        const b2Vec2 points[2] = {s.point1, s.point2};
        reach = farthest(points, 2);
        radius = 0;
        return true;
    }
    case b2_chainSegmentShape: {
        const b2Segment s = b2Shape_GetChainSegment(shape).segment;
        const b2Vec2 points[2] = {s.point1, s.point2};
        reach = farthest(points, 2);
        radius = 0;
        return true;
    }
    default: return false;
    }
}

// Gathers the entries of every enabled unit body; false when the units break
// a rule the index relies on (the world query then answers).
bool gather_entries(const UnitMap& units) {
    // A body that names no unit would count as unit 0 in the callbacks.
    if (units.contains(0)) return false;
    grid.loose.clear();
    grid.max_extent = 0;
    for (const auto& [id, unit] : units) {
        // Only an invalid body, or a valid one that names nothing, has none.
        const auto* data = static_cast<const UnitBodyUserData*>(b2Body_GetUserData(unit.body));
        if (!data && !b2Body_IsValid(unit.body)) continue;
        if (!data || data->kind == BodyOwner::none || data->unit_id != id) return false;
        if (!b2Body_IsEnabled(unit.body)) continue;
        const b2Vec2 origin = b2Body_GetPosition(unit.body);
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
        // Room for a few shapes; a body that fills it is asked its count.
        grid.shapes.resize(std::max(grid.shapes.size(), size_t(4)));
        int count = b2Body_GetShapes(unit.body, grid.shapes.data(), int(grid.shapes.size()));
        if (count == int(grid.shapes.size())) {
            grid.shapes.resize(size_t(b2Body_GetShapeCount(unit.body)));
            count = b2Body_GetShapes(unit.body, grid.shapes.data(), int(grid.shapes.size()));
        }
        for (int i = 0; i < count; ++i) {
            const b2ShapeId shape = grid.shapes[size_t(i)];
            Entry e;
            if (!shape_reach(shape, e.core_reach, e.core_radius)) continue;
            if (!std::isfinite(e.core_reach + e.core_radius)) return false;
            const b2Filter filter = b2Shape_GetFilter(shape);
            e.unit = &unit;
            e.body = unit.body;
            e.shape = shape;
            e.id = id;
            e.order = shape.index1;
            e.x = origin.x;
            e.y = origin.y;
            e.category = filter.categoryBits;
            e.mask = filter.maskBits;
            grid.max_extent = std::max(grid.max_extent, e.core_reach + e.core_radius);
            grid.loose.push_back(e);
        }
    }
    return true;
}

int cell_index(float value, float low, int count) {
    return std::clamp(int(std::floor((value - low) / grid.cell)), 0, count - 1);
}

// Sorts the gathered entries into cells where their bodies stand.
void place_entries() {
    if (!grid.usable) {
        grid.entries.clear();
        return;
    }
    float max_x = 0, max_y = 0;
    grid.min_x = grid.min_y = 0;
    for (size_t i = 0; i < grid.loose.size(); ++i) {
        const Entry& e = grid.loose[i];
        grid.min_x = i == 0 ? e.x : std::min(grid.min_x, e.x);
        grid.min_y = i == 0 ? e.y : std::min(grid.min_y, e.y);
        max_x = i == 0 ? e.x : std::max(max_x, e.x);
        max_y = i == 0 ? e.y : std::max(max_y, e.y);
    }
    // Units scattered far apart get coarser cells rather than a huge table.
    grid.cell = cell_metres;
    if (!(max_x - grid.min_x < 1e7f && max_y - grid.min_y < 1e7f)) {
        grid.usable = false;
        grid.entries.clear();
        return;
    }
    auto span = [](float low, float high) { return int(std::floor((high - low) / grid.cell)) + 1; };
    while (double(span(grid.min_x, max_x)) * double(span(grid.min_y, max_y)) > max_cells) grid.cell *= 2;
    grid.columns = span(grid.min_x, max_x);
    grid.rows = span(grid.min_y, max_y);

    // A counting sort of the entries into their cells.
    const size_t cells = size_t(grid.columns) * size_t(grid.rows);
    grid.cell_start.assign(cells + 1, 0);
    grid.loose_cell.resize(grid.loose.size());
    for (size_t i = 0; i < grid.loose.size(); ++i) {
        const Entry& e = grid.loose[i];
        const uint32_t c = uint32_t(cell_index(e.y, grid.min_y, grid.rows) * grid.columns +
                                    cell_index(e.x, grid.min_x, grid.columns));
        grid.loose_cell[i] = c;
        grid.cell_start[c + 1] += 1;
    }
    for (size_t c = 0; c < cells; ++c) grid.cell_start[c + 1] += grid.cell_start[c];
    // Every entry is written below: a resize that keeps the old ones spares
    // clearing them first.
    grid.entries.resize(grid.loose.size());
    grid.fill.assign(grid.cell_start.begin(), grid.cell_start.end() - 1);
    for (size_t i = 0; i < grid.loose.size(); ++i) grid.entries[grid.fill[grid.loose_cell[i]]++] = grid.loose[i];
}

// Bodies moved, and with `filters` shapes perhaps re-filtered, nothing else:
// the entries stay, their origins (and filters) are read again.
void move_entries(bool filters) {
    for (Entry& e : grid.loose) {
        const b2Vec2 origin = b2Body_GetPosition(e.body);
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) {
            grid.usable = false;
            return;
        }
        e.x = origin.x;
        e.y = origin.y;
        if (filters) {
            const b2Filter filter = b2Shape_GetFilter(e.shape);
            e.category = filter.categoryBits;
            e.mask = filter.maskBits;
        }
    }
}

// The index for this world and these units as they stand; false when it
// cannot answer.
bool current_grid(b2WorldId world, const UnitMap& units) {
    if (!neighbour_grid_enabled) return false;
    // An invalid world's revision is 0; a valid one's is 0 only while new.
    const uint64_t revision = b2World_GetRevision(world);
    if (revision == 0 && !b2World_IsValid(world)) return false;
    if (grid.built && grid.revision == revision && grid.world.index1 == world.index1 &&
        grid.world.generation == world.generation && grid.units == &units && grid.unit_count == units.size())
        return grid.usable;
    const uint64_t shape_revision = b2World_GetShapeRevision(world);
    const uint64_t structure_revision = b2World_GetStructureRevision(world);
    // The same units and, but for places and perhaps filters, the same
    // bodies and shapes: the entries gathered stay the entries to have.
    const bool kept = grid.built && grid.usable && grid.structure_revision == structure_revision &&
                      grid.world.index1 == world.index1 && grid.world.generation == world.generation &&
                      grid.units == &units && grid.unit_count == units.size();
    const bool refiltered = grid.shape_revision != shape_revision;
    grid.world = world;
    grid.revision = revision;
    grid.shape_revision = shape_revision;
    grid.structure_revision = structure_revision;
    grid.units = &units;
    grid.unit_count = units.size();
    grid.built = true;
    if (kept)
        move_entries(refiltered);
    else
        grid.usable = gather_entries(units);
    // New filters change which shapes a filter accepts, as a gather does.
    if (!kept || refiltered) ++grid.gathers;
    place_entries();
    return grid.usable;
}

// The cells within `reach` of `centre` on both axes, clamped as floats so
// that no distance overflows an int; false when none is.
struct CellBox {
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
};
bool cells_around(b2Vec2 centre, float reach, CellBox& box) {
    auto cell_range = [](float low, float high, float origin, int count, int& first, int& last) {
        const float limit = float(count);
        first = int(std::clamp(std::floor((low - origin) / grid.cell), 0.0f, limit));
        last = int(std::clamp(std::floor((high - origin) / grid.cell), -1.0f, limit - 1));
        return first <= last;
    };
    return cell_range(centre.x - reach, centre.x + reach, grid.min_x, grid.columns, box.c0, box.c1) &&
           cell_range(centre.y - reach, centre.y + reach, grid.min_y, grid.rows, box.r0, box.r1);
}

bool accepts(const Entry& e, b2QueryFilter filter) {
    return (e.category & filter.maskBits) != 0 && (e.mask & filter.categoryBits) != 0;
}

// Whether every shape the filter accepts is an entry: the entries are shapes
// of enabled bodies, so equal counts make them the same shapes.
bool holds_every_shape(b2WorldId world, b2QueryFilter filter) {
    const uint64_t gather = grid.gathers;
    for (const Grid::Completeness& c : grid.complete_for)
        if (c.gather == gather && c.category == filter.categoryBits && c.mask == filter.maskBits)
            return c.complete;
    int entries = 0;
    for (const Entry& e : grid.loose) entries += accepts(e, filter) ? 1 : 0;
    Grid::Completeness& slot = grid.complete_for[grid.complete_for[0].gather == gather ? 1 : 0];
    slot = {gather, filter.categoryBits, filter.maskBits,
            entries == b2World_CountQueryableShapes(world, filter)};
    return slot.complete;
}

// Visits the entries in the cells that any body within `radius` of `centre`
// (and its farthest core point) can stand in; a visit returning false stops.
enum class Visited { unanswerable, stopped, all };
template <typename Visit>
Visited visit_entries_near(b2Vec2 centre, float radius, Visit visit) {
    // A shape the query finds has its body origin within this of the centre.
    const float reach = radius + grid.max_extent + margin;
    if (!(reach < 1e6f) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return Visited::unanswerable;
    CellBox cells;
    if (!cells_around(centre, reach, cells)) return Visited::all;
    for (int row = cells.r0; row <= cells.r1; ++row) {
        const size_t base = size_t(row) * size_t(grid.columns);
        const uint32_t first = grid.cell_start[base + size_t(cells.c0)];
        const uint32_t last = grid.cell_start[base + size_t(cells.c1) + 1];
        for (uint32_t i = first; i < last; ++i)
            if (!visit(grid.entries[i])) return Visited::stopped;
    }
    return Visited::all;
}

}  // namespace

bool neighbour_separation(b2WorldId world, const UnitMap& units, const Unit& unit, b2Vec2 position, b2Vec2 centre,
                          float radius, uint64_t category, b2Vec2& separation) {
    if (!current_grid(world, units)) return false;
    if (grid.entries.empty()) {
        separation = {0, 0};
        return true;
    }
    pushes.clear();
    bool in_order = true;
    const Visited visited = visit_entries_near(centre, radius, [&](const Entry& e) {
        // Each test that passes an entry over is pure, so their order
        // changes nothing: those that need no look at the unit go first.
        // Would the world query have reported the shape at all?
        if ((e.category & category) == 0 || (e.mask & 1) == 0) return true;
        // Most entries of the cells lie well out of reach: their squares
        // settle it without a square root (a millimetre to spare, far above
        // the rounding, so none that the exact test keeps is passed over).
        const b2Vec2 to_entry = centre - b2Vec2{e.x, e.y};
        const float far = radius + e.core_radius + margin + e.core_reach + 0.001f;
        if (b2Dot(to_entry, to_entry) > far * far) return true;
        const float d = length(to_entry);
        if (d - e.core_reach > radius + e.core_radius + margin) return true;
        // The callback's own tests.
        if (e.id == unit.id || !unit_is_live(*e.unit)) return true;
        const b2Vec2 away = position - b2Vec2{e.unit->x, e.unit->y};
        // The square root is monotonic and 50 is exact: a square of 2,500 or
        // more is a length of 50 or more.
        if (!(b2Dot(away, away) < separation_reach_px * separation_reach_px)) return true;
        const float u = length(away);
        if (!(u < separation_reach_px && u > 0.0f)) return true;
        if (d + e.core_reach > radius + e.core_radius - margin) return false;  // too close to call
        in_order = in_order && (pushes.empty() || pushes.back().order < e.order);
        pushes.push_back({e.order, away * (1.0f / u / u)});
        return true;
    });
    if (visited != Visited::all) return false;
    // Shape order, as the world query reports: a few entries, nearly sorted.
    if (!in_order)
        for (size_t i = 1; i < pushes.size(); ++i)
            for (size_t j = i; j > 0 && pushes[j].order < pushes[j - 1].order; --j)
                std::swap(pushes[j], pushes[j - 1]);
    b2Vec2 sum = {0, 0};
    for (const Push& p : pushes) sum += p.push;
    separation = sum;
    return true;
}

bool neighbour_shape_reaches_within(b2WorldId world, const UnitMap& units, b2Vec2 centre, float radius,
                                    b2QueryFilter filter, std::vector<ShapeReach>& shapes) {
    shapes.clear();
    if (!current_grid(world, units) || !holds_every_shape(world, filter)) return false;
    if (grid.entries.empty()) return true;
    return visit_entries_near(centre, radius, [&](const Entry& e) {
        // The world query's shapes come no nearer than this; any nearer is
        // kept, so the answer holds them all.
        if (accepts(e, filter) &&
            length(centre - b2Vec2{e.x, e.y}) - e.core_reach <= radius + e.core_radius + margin)
            shapes.push_back({e.shape, {e.x, e.y}, e.core_reach, e.core_radius});
        return true;
    }) == Visited::all;
}
