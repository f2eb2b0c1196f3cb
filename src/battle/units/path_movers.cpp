/*
 * Moves points along paths at a set speed, either straight from point to point or over a curve
 * with its corners cut. add_path_mover issues an id, places the mover at the start and fills
 * file-wide tables of path lengths; update_path_movers then spends each time step on walking,
 * turning and measuring progress from 0 to 1. Those tables are shared between sets and keyed by id
 * alone, so ids must differ across sets, and a mover should leave through remove_path_mover or
 * clear_path_movers so that its entries go with it.
 */
#include "battle/units/path_movers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// The next id to issue, one sequence for all sets. add_path_mover holds it at its maximum rather
// than let it wrap to 0.
uint64_t path_mover_id_counter = 1;

namespace {

// Per-mover data kept beside the sets, keyed by mover id: the cumulative
// lengths of a raw mover's path, and a smooth mover's curve with its cursor.
struct RawPathData {
    std::vector<float> lengths;
    float total = 0;
};
struct SmoothPathData {
    std::vector<Vec2> points;
    // Index in points of the point being walked to. It is separate from the mover's next_point,
    // which indexes the raw path.
    uint32_t cursor = 1;
    std::vector<float> lengths;
    float total = 0;
};
std::map<uint64_t, RawPathData> raw_path_data;
std::map<uint64_t, SmoothPathData> smooth_path_data;

// A mover this close to a point jumps onto it; drop_close_points uses the same distance as its
// minimum spacing.
constexpr float snap_distance = 0.5f;
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

float distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
float distance_sq(Vec2 a, Vec2 b) { return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y); }

// Cumulative lengths, one per point, the first 0; a single point counts twice.
void cumulative_lengths(const std::vector<Vec2>& points, std::vector<float>& lengths, float& total) {
    lengths.clear();
    total = 0;
    if (points.empty()) return;
    lengths.push_back(0);
    if (points.size() == 1) {
        lengths.push_back(0);
        return;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        total += distance(points[i - 1], points[i]);
        lengths.push_back(total);
    }
}

// Brings an angle into [-pi, pi). fmod keeps the sign of its input, hence the correction for
// negatives: 3.5 becomes about -2.78.
float wrap_pi(float angle) {
    float w = std::fmod(angle + std::numbers::pi_v<float>, two_pi);
    if (w < 0) w += two_pi;
    return w - std::numbers::pi_v<float>;
}

// d must be the distance from the mover to p and above 0; the callers ensure it by testing against
// snap_distance first.
void move_toward(PathMover& m, Vec2 p, float step, float d) {
    m.x += (p.x - m.x) / d * step;
    m.y += (p.y - m.y) / d * step;
}

void update_raw_mover(uint64_t id, PathMover& m, double dt) {
    // Seconds still to spend, so one update can pass several points. At speed 100 and dt 0.1, a
    // point 4 away costs 0.04 and leaves 0.06 for the next stretch.
    double r = dt;
    const uint32_t count = uint32_t(m.path.size());
    while (r > 0 && m.next_point < count) {
        const Vec2 p = m.path[m.next_point];
        const float d = distance({m.x, m.y}, p);
        if (d > snap_distance) {
            const float step = float(r * m.speed);
            if (d > step + snap_distance) {
                m.heading = std::atan2(p.y - m.y, p.x - m.x);
                move_toward(m, p, step, d);
                r = 0;
                break;
            }
            r -= d / m.speed;
            m.heading = std::atan2(p.y - m.y, p.x - m.x);
        }
        m.x = p.x;
        m.y = p.y;
        ++m.next_point;
    }
    if (m.next_point > count) m.next_point = count;
    if (m.next_point >= count && count > 0) {
        m.x = m.path.back().x;
        m.y = m.path.back().y;
        m.finished = true;
        m.progress = 1;
        return;
    }
    // A mover without raw lengths, such as one added while its set was smooth, reports 0 here
    // until it arrives.
    const auto data = raw_path_data.find(id);
    if (data == raw_path_data.end() || data->second.total <= 0 || count < 2) {
        m.progress = m.next_point < count ? 0.0f : 1.0f;
        return;
    }
    m.progress = path_progress(m.path, data->second.lengths, data->second.total, {m.x, m.y},
                               std::max<uint32_t>(m.next_point, 1));
}

// Without a stored curve, one is built and the mover goes back to its start. Arrival is noticed at
// the top of the loop, so a mover that uses up its time reaching the last point is finished by the
// next update.
void update_smooth_mover(uint64_t id, PathMover& m, double dt) {
    auto data = smooth_path_data.find(id);
    if (data == smooth_path_data.end()) {
        build_smoothed_path(id, m.path);
        data = smooth_path_data.find(id);
        m.x = data->second.points.front().x;
        m.y = data->second.points.front().y;
    }
    SmoothPathData& s = data->second;
    // Share of the remaining turn taken by each blend: 0.2 at 60 updates a second, the whole turn
    // once dt reaches 1/12 second.
    const float f = std::clamp(float(12.0 * dt), 0.0f, 1.0f);
    uint32_t c = std::max<uint32_t>(s.cursor, 1);
    double r = dt;
    while (r > 0) {
        if (c >= s.points.size()) {
            // The curve may stop just short of the path's end, because drop_close_points can drop
            // the last point, so the mover is put on the raw path's end.
            if (!m.path.empty()) {
                m.x = m.path.back().x;
                m.y = m.path.back().y;
            }
            const size_t n = m.path.size();
            if (n >= 2 && (m.path[n - 1].x != m.path[n - 2].x || m.path[n - 1].y != m.path[n - 2].y))
                m.heading = blend_angle(
                    m.heading, std::atan2(m.path[n - 1].y - m.path[n - 2].y, m.path[n - 1].x - m.path[n - 2].x), f);
            m.finished = true;
            break;
        }
        const Vec2 p = s.points[c];
        const float d = distance({m.x, m.y}, p);
        if (d > snap_distance) {
            const float step = float(r * m.speed);
            const float toward = std::atan2(p.y - m.y, p.x - m.x);
            if (d > step + snap_distance) {
                move_toward(m, p, step, d);
                m.heading = blend_angle(m.heading, toward, f);
                break;
            }
            r -= d / m.speed;
            m.heading = blend_angle(m.heading, toward, f);
        }
        m.x = p.x;
        m.y = p.y;
        ++c;
        // On reaching a point, already begin turning to the next; a coincident one gives no
        // direction and is skipped.
        if (c < s.points.size() && (s.points[c].x != m.x || s.points[c].y != m.y))
            m.heading = blend_angle(m.heading, std::atan2(s.points[c].y - m.y, s.points[c].x - m.x), f);
    }
    s.cursor = c;
    if (m.finished) {
        // Until now next_point kept its value from add_path_mover, which stops update_path_movers
        // from finishing the mover early.
        m.next_point = uint32_t(m.path.size());
        m.progress = 1;
        return;
    }
    if (s.total <= 0 || s.lengths.empty()) {
        m.progress = 0;
        return;
    }
    m.progress = path_progress(s.points, s.lengths, s.total, {m.x, m.y}, std::max<uint32_t>(c, 1));
}

// Progress from where a mover stands, without moving it.
float standing_progress(const PathMoverSet& set, uint64_t id, const PathMover& m) {
    if (set.smooth) {
        const auto s = smooth_path_data.find(id);
        if (s == smooth_path_data.end()) return 0;
        return path_progress(s->second.points, s->second.lengths, s->second.total, {m.x, m.y},
                             std::max<uint32_t>(s->second.cursor, 1));
    }
    const auto r = raw_path_data.find(id);
    if (r == raw_path_data.end() || r->second.total <= 0 || m.path.size() < 2) return 0;
    return path_progress(m.path, r->second.lengths, r->second.total, {m.x, m.y}, std::max<uint32_t>(m.next_point, 1));
}

}  // namespace

uint64_t add_path_mover(PathMoverSet& set, const std::vector<Vec2>& points, float speed) {
    const uint64_t id = path_mover_id_counter;
    if (path_mover_id_counter < std::numeric_limits<uint64_t>::max()) ++path_mover_id_counter;
    PathMover m;
    m.path = points;
    // Written so that a negative or NaN speed also becomes 0, which leaves the mover standing.
    m.speed = speed > 0 ? speed : 0;
    if (!points.empty()) {
        m.x = points.front().x;
        m.y = points.front().y;
    }
    // With fewer than two points this equals the path's size, so the first update finishes the
    // mover.
    m.next_point = points.size() >= 2 ? 1 : uint32_t(points.size());
    if (set.smooth) {
        build_smoothed_path(id, points);
        const SmoothPathData& s = smooth_path_data[id];
        // front() is valid even for an empty path, since smoothed_path_of returns at least two
        // points.
        m.x = s.points.front().x;
        m.y = s.points.front().y;
        if (s.points.size() >= 2 && distance_sq(s.points[0], s.points[1]) > 0)
            m.heading = std::atan2(s.points[1].y - s.points[0].y, s.points[1].x - s.points[0].x);
        m.progress = s.total > 0 ? 0.0f : 1.0f;
    } else {
        RawPathData& r = raw_path_data[id];
        cumulative_lengths(points, r.lengths, r.total);
        smooth_path_data.erase(id);
        m.progress = r.total > 0 ? 0.0f : 1.0f;
    }
    set.movers[id] = std::move(m);
    return id;
}

// The id is taken by value, so it stays usable after the map node it was read from is erased.
void remove_path_mover(PathMoverSet& set, uint64_t id) {
    set.movers.erase(id);
    raw_path_data.erase(id);
    smooth_path_data.erase(id);
}

void clear_path_movers(PathMoverSet& set) {
    while (!set.movers.empty()) remove_path_mover(set, set.movers.begin()->first);
}

const PathMover* find_path_mover(const PathMoverSet& set, uint64_t id) {
    const auto it = set.movers.find(id);
    return it == set.movers.end() ? nullptr : &it->second;
}

// A zero, negative or NaN dt changes nothing. The order of the tests matters: a mover with no
// point left finishes even at speed 0, and standing movers are sorted out before the updates that
// divide by speed.
void update_path_movers(PathMoverSet& set, double dt) {
    if (!(dt > 0)) return;
    for (auto& [id, m] : set.movers) {
        if (m.finished) {
            m.progress = 1;
            continue;
        }
        if (m.next_point >= m.path.size()) {
            m.finished = true;
            m.progress = 1;
            continue;
        }
        if (m.speed <= 0) {
            m.progress = standing_progress(set, id, m);
            continue;
        }
        if (set.smooth) {
            update_smooth_mover(id, m, dt);
        } else {
            // Drops any curve, so if the set turns smooth later the mover restarts on a fresh one.
            smooth_path_data.erase(id);
            update_raw_mover(id, m, dt);
        }
    }
}

// Spacing is measured from the last point kept, not the previous input: 0, 0.3, 0.6, 0.9 on a line
// keeps 0 and 0.6. Two or more points in give at least two out, though they may coincide.
std::vector<Vec2> drop_close_points(const std::vector<Vec2>& points) {
    if (points.size() < 2) return points;
    std::vector<Vec2> kept{points.front()};
    for (size_t i = 1; i < points.size(); ++i)
        if (distance_sq(kept.back(), points[i]) >= snap_distance * snap_distance) kept.push_back(points[i]);
    if (kept.size() < 2) return {points.front(), points.back()};
    return kept;
}

// Replaces each segment by two points on it, at ratio from either end, and keeps both path ends.
// With 0.25, (0,0) (4,0) (4,4) becomes (0,0) (1,0) (3,0) (4,1) (4,3) (4,4).
std::vector<Vec2> cut_path_corners(const std::vector<Vec2>& points, float ratio) {
    if (points.size() < 2) return points;
    std::vector<Vec2> out{points.front()};
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec2 p = points[i - 1], q = points[i];
        out.push_back({(1 - ratio) * p.x + ratio * q.x, (1 - ratio) * p.y + ratio * q.y});
        out.push_back({ratio * p.x + (1 - ratio) * q.x, ratio * p.y + (1 - ratio) * q.y});
    }
    const Vec2 last = points.back();
    if (out.back().x != last.x || out.back().y != last.y) out.push_back(last);
    return out;
}

std::vector<Vec2> smoothed_path_of(const std::vector<Vec2>& points) {
    std::vector<Vec2> path = drop_close_points(points);
    for (int pass = 0; pass < 2; ++pass) path = drop_close_points(cut_path_corners(path, 0.25f));
    if (path.size() < 2) {
        // Callers use front() and start at index 1, so an empty path becomes two origins and a
        // single point is doubled.
        if (points.empty()) return {{0, 0}, {0, 0}};
        return {points.front(), points.back()};
    }
    return path;
}

void build_smoothed_path(uint64_t id, const std::vector<Vec2>& points) {
    SmoothPathData& s = smooth_path_data[id];
    s.points = smoothed_path_of(points);
    s.cursor = 1;
    cumulative_lengths(s.points, s.lengths, s.total);
}

// Projects the position onto the segment that ends at index segment, then adds the length before
// it. On (0,0) (10,0) (10,10), position (10,5) with segment 2 gives (10 + 5) / 20 = 0.75. A zero
// total or a segment out of range counts as complete.
float path_progress(const std::vector<Vec2>& path, const std::vector<float>& lengths, float total, Vec2 position,
                    uint32_t segment) {
    if (total <= 0 || path.size() < 2 || segment >= path.size() || segment < 1 || segment >= lengths.size()) return 1;
    const Vec2 a = path[segment - 1], b = path[segment];
    const float length_sq = distance_sq(a, b);
    float t = 0;
    if (length_sq > 0)
        t = std::clamp(((position.x - a.x) * (b.x - a.x) + (position.y - a.y) * (b.y - a.y)) / length_sq, 0.0f, 1.0f);
    return std::clamp((lengths[segment - 1] + t * std::sqrt(length_sq)) / total, 0.0f, 1.0f);
}

// Turns the shorter way round: from 3 to -3 the wrapped difference is about 0.28, not -6, so f =
// 0.25 gives about 3.07.
float blend_angle(float a, float b, float f) { return wrap_pi(a + wrap_pi(b - a) * f); }
