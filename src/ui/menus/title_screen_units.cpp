/*
 * Keeps a crowd of units walking across the title screen. Each update counts down to the next
 * spawn, moves the paths, copies every mover's position and heading into its unit, and drops units
 * whose path is finished. A unit and its mover live in separate containers joined by path_id, so
 * both must be removed together. Spawning looks for a path that stays clear of the present
 * walkers.
 */
#include "ui/menus/title_screen_units.h"

#include <algorithm>
#include <cmath>

#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "platform/random.h"

UnitMap title_units;
PathMoverSet title_unit_paths;
float title_scroll_x = 0;
// Starting at 0 makes the first update with a positive step spawn a unit at once.
double title_spawn_timer = 0;
// Paths, unit choice and spawn delays draw from this state, which starts at a fixed value;
// game_rng_state is only passed to init_unit.
uint32_t title_units_random_state = 42;

namespace {

constexpr float walk_speed = 50;            // px/s
constexpr float keep_apart_sq = 60 * 60;    // a new path keeps 60 px from every walker
constexpr int32_t path_tries = 100;
constexpr uint32_t title_definitions = 12;  // rows 0..11: the first four unit families
constexpr uint32_t catapult_row = 11;

double draw() { return rng_next_unit(title_units_random_state); }

float path_end_x(double u) {
    // Spreads path ends over 1.25 half widths to either side of a centre that moves with the
    // scroll. With a half width of 640 and no scroll, u = 0 gives -700 and u = 1 gives 900.
    return float((u - 0.5) * virtual_half_width * 2.5 + (title_scroll_x + 100.0));
}

// Whether a walker moving from start at velocity v for `duration` seconds
// comes within 60 px of a walking unit while both still walk.
bool comes_close(Vec2 start, Vec2 v, float duration) {
    for (const auto& [id, m] : title_unit_paths.movers) {
        if (m.finished || m.next_point >= m.path.size()) continue;
        const Vec2 p{m.x, m.y}, q = m.path[m.next_point];
        // The floor keeps a mover without speed from causing a division by zero.
        const float s = m.speed > 0 ? m.speed : 1e-4f;
        const float other_time = std::hypot(q.x - p.x, q.y - p.y) / s;
        const Vec2 w = other_time > 0 ? Vec2{(q.x - p.x) / other_time, (q.y - p.y) / other_time} : Vec2{0, 0};
        const Vec2 r{w.x - v.x, w.y - v.y}, d{p.x - start.x, p.y - start.y};
        const float r_sq = r.x * r.x + r.y * r.y;
        // The gap d + r * t is smallest at t = -(d.r) / |r|^2. A walker 200 px to the right
        // closing at 50 px/s gives 10000 / 2500 = 4 s. With equal velocities the gap never
        // changes, so time 0 will do.
        const float closest = r_sq > 0 ? -(d.x * r.x + d.y * r.y) / r_sq : 0;
        // Limited to the time both still walk: if the new path lasted only 2 s in that example,
        // the gap would be 100 px and the path accepted.
        const float t = std::clamp(closest, 0.0f, std::min(other_time, duration));
        const float gx = p.x + w.x * t - (start.x + v.x * t), gy = p.y + w.y * t - (start.y + v.y * t);
        if (gx * gx + gy * gy < keep_apart_sq) return true;
    }
    return false;
}

}  // namespace

void spawn_title_screen_unit() {
    const float centre = float(terrain_centre_y());
    const float y_low = centre - float(virtual_half_height + 100), y_high = centre + float(virtual_half_height + 100);
    Vec2 start, end;
    for (int32_t attempt = 0; attempt < path_tries; ++attempt) {
        const bool upward = draw() < 0.5;
        start = {path_end_x(draw()), upward ? y_low : y_high};
        end = {path_end_x(draw()), upward ? y_high : y_low};
        // Start and end lie on opposite sides, 100 px beyond the half height, so the length and
        // the duration cannot be zero.
        const float duration = std::hypot(end.x - start.x, end.y - start.y) / walk_speed;
        const Vec2 v{(end.x - start.x) / duration, (end.y - start.y) / duration};
        // If all 100 tries come too close, the last one is used anyway, so a spawn always yields a
        // unit.
        if (!comes_close(start, v, duration)) break;
    }
    ++unit_id_counter;
    Unit& unit = get_or_create_unit(title_units);
    unit.id = unit_id_counter;
    title_units_random_state = rng_step(title_units_random_state);
    unit.definition = title_units_random_state % title_definitions;
    // The catapult can also come up in the even choice above, so its share is about 0.2 + 0.8 /
    // 12, or 27 percent.
    if (draw() < 0.2) unit.definition = catapult_row;
    unit.x = start.x;
    unit.y = start.y;
    init_unit(unit, b2_nullWorldId, game_rng_state);
    // The speed must be the one used for duration and v above, or the clearance check would
    // describe a different walk.
    unit.path_id = add_path_mover(title_unit_paths, {start, end}, walk_speed);
}

void update_title_screen_units(double dt) {
    title_spawn_timer -= dt;
    title_scroll_x += float(30.0 * dt);
    if (title_spawn_timer <= 0) {
        spawn_title_screen_unit();
        // The wait is set afresh, not added to the overshoot, so an update spawns at most one unit
        // however long dt is.
        title_spawn_timer = draw() * 5;
    }
    update_path_movers(title_unit_paths, dt);
    for (auto it = title_units.begin(); it != title_units.end();) {
        Unit& unit = it->second;
        const PathMover* m = find_path_mover(title_unit_paths, unit.path_id);
        if (!m) {
            ++it;
            continue;
        }
        unit.x = m->x;
        unit.y = m->y;
        unit.angle = m->heading;
        unit.random_phase += float(dt);
        if (m->finished) {
            // m belongs to the path set and must not be used after this call; erase then supplies
            // the next valid iterator.
            remove_path_mover(title_unit_paths, unit.path_id);
            it = title_units.erase(it);
        } else {
            ++it;
        }
    }
}

void warm_up_title_screen_units() {
    // Simulates 25 seconds in half-second steps so that walkers are already spread along their
    // paths. One large step would spawn a single unit.
    for (int32_t i = 0; i < 50; ++i) update_title_screen_units(0.5);
}

void draw_title_units() {
    for (const auto& [id, unit] : title_units)
        draw_unit(unit, false, 1.0f, depth_ground_unit, depth_layer_shadow, depth_unit_circle);
}
