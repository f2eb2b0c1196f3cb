/*
 * Drives and draws the snake boss, which emerges along a fixed curve, then sways at its base pose
 * and alternates eye-beam patterns with a roaming laser. update_one_snake advances the clock, pose
 * and target, then the attacks; the pattern timer and the laser timer exclude each other, and a
 * positive laser cooldown is what gives the patterns their turn. Attack state lives in the Unit
 * and is read again by the draw pass, so beams are painted where they hit. The body is not
 * simulated: snake_body_layout rebuilds it for each drawing from the clock and the head's pose.
 */
#include "battle/bosses/snake_boss.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_clock.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/target_choice.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "platform/random.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr float pi = 3.14159265358979f;
// One past the patterns 0 to 2 that the random draw can give, so apply_snake_pattern_hits falls
// through to its last branch and hits nothing.
constexpr int32_t no_pattern = 3;
constexpr float laser_seconds = 7.5f;
constexpr float laser_group_radius = 135;  // px
// Offsets in the head's own frame, where it looks along negative x. snake_local_point turns them
// by angle - pi, so at angle pi the upper eye is simply at x - 90, y + 40.
constexpr b2Vec2 upper_eye{-90, 40}, lower_eye{-90, -35};
constexpr int32_t body_segment_count = 44;
constexpr int32_t neck_joint_count = 7;
constexpr int32_t neck_passes = 16;

bool is_snake(const Unit& unit) { return unit_definition(unit).kind == unit_kind_snake; }

b2Vec2 position_of(const Unit& unit) { return {unit.x, unit.y}; }
b2Vec2 laser_point(const Unit& snake) { return {snake.snake_laser_point[0], snake.snake_laser_point[1]}; }
void set_point(float (&out)[2], b2Vec2 p) {
    out[0] = p.x;
    out[1] = p.y;
}
float distance(b2Vec2 a, b2Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
b2Vec2 along(float angle, float length) { return {length * std::cos(angle), length * std::sin(angle)}; }

// The laser spares units running off the field and assassins falling back.
bool is_fleeing(const Unit& unit) { return unit.dying || unit.retreating; }
bool laser_candidate(const Unit& unit) {
    return unit.id != 0 && unit_is_live(unit) && is_player_side_tags(unit_tags(unit)) && !is_fleeing(unit);
}

void stop_loop(Unit& snake) { snake.loop_sound = stop_sound_instance(snake.loop_sound); }

// Eases the head toward the target at a rate of 1 per second, within 0.2 rad of the base angle.
// The sway that update_one_snake has added to the angle is taken off first and put back last;
// otherwise the easing would work against it. A target 0.5 rad off the base gives a goal of 0.2,
// and a head at the base moves 0.02 rad toward it in 0.1 s.
void turn_head(Unit& snake, const Unit& target, double dt) {
    const b2Vec2 to = position_of(target) - position_of(snake);
    // A target exactly on the head gives no direction, and atan2(0, 0) would pull the head toward
    // angle 0.
    if (to.x == 0 && to.y == 0) return;
    const float sway = -0.12f * std::sin(2 * std::max(snake.snake_clock - snake_emergence_seconds, 0.0f));
    const float base = snake.snake_base_pose[2];
    const float a = snake.angle - sway;
    const float desired = base + std::clamp(wrap_angle(std::atan2(to.y, to.x) - base), -0.2f, 0.2f);
    // Capping dt at 1 keeps a long step from carrying the head past the desired angle.
    snake.angle = a + float(std::min(dt, 1.0)) * wrap_angle(desired - a) + sway;
}

// The loop is heard from the laser point while the laser runs and from the snake otherwise; once
// both attacks are over it is stopped.
void update_loop_pan(Unit& snake) {
    if (snake.snake_pattern_timer <= 0 && snake.snake_laser_timer <= 0) {
        stop_loop(snake);
    } else if (snake.loop_sound != 0) {
        const float x = snake.snake_laser_timer > 0 ? snake.snake_laser_point[0] : snake.x;
        set_instance_pan(snake.loop_sound, stereo_pan_for_x(x));
    }
}

void update_one_snake(Unit& snake, double dt) {
    // A dead snake, or one leaving with the level's end, falls silent and acts no more.
    if (!unit_is_live(snake)) {
        stop_loop(snake);
        return;
    }
    // The base pose is taken on the first update, before any sway, and later serves as the centre
    // for the head's turning and the place where the body path ends.
    if (snake.snake_clock == 0) {
        snake.snake_base_pose[0] = snake.home_x;
        snake.snake_base_pose[1] = snake.home_y;
        snake.snake_base_pose[2] = snake.angle;
    }
    const float old = snake.snake_clock;
    snake.snake_clock += float(dt);
    const float now = snake.snake_clock;
    // True in the single step that crosses the end of the emergence, so the body is enabled once.
    if (old < snake_emergence_seconds && snake_emergence_seconds <= now && b2Body_IsValid(snake.body))
        b2Body_Enable(snake.body);
    if (now > snake_emergence_seconds) {
        // The sway is added as the change of a sine between two clock values, so the steps sum to
        // 20 * sin(2u) px and -0.12 * sin(2u) rad whatever their length. Clamping u0 to 0 makes
        // the crossing step count from the end of the emergence, where the sine is zero.
        const float u0 = std::max(old - snake_emergence_seconds, 0.0f), u1 = now - snake_emergence_seconds;
        const float change = std::sin(2 * u1) - std::sin(2 * u0);
        snake.y += 20 * change;
        snake.angle += -0.12f * change;
    }
    if (battle_effects_shown()) {
        update_effects(snake.snake_eye_effects, dt);
        update_effects(snake.snake_rune_effects, dt);
    }
    // Until it is fully out the snake neither turns, targets nor attacks; the effects above are
    // updated regardless.
    if (now < snake_emergence_seconds) return;

    snake.snake_pattern_timer -= float(dt);
    snake.snake_hit_cooldown -= float(dt);
    // Choosing the target comes before the laser code because it may start a pattern, and a
    // running pattern holds the laser back.
    if (const Unit* target = choose_snake_target(snake)) turn_head(snake, *target, dt);
    // The pose is worked out here, not by the physics: the velocities are cleared so that the body
    // does not drift from it, and 20 px make one physics unit.
    if (b2Body_IsValid(snake.body)) {
        b2Body_SetLinearVelocity(snake.body, {0, 0});
        b2Body_SetAngularVelocity(snake.body, 0);
        b2Body_SetTransform(snake.body, position_of(snake) * (1.0f / 20), b2MakeRot(snake.angle));
    }
    if (snake.snake_laser_timer > 0) {
        update_snake_laser(snake, dt);
    } else {
        // The cooldown also runs down during a pattern. If it reaches zero there, the laser waits
        // for the pattern to end and then goes ahead of the next one.
        snake.snake_laser_cooldown -= float(dt);
        start_snake_laser(snake);
    }
    apply_snake_pattern_hits(snake, dt);
    update_loop_pan(snake);
}

}  // namespace

void update_snake_boss(double dt) {
    // Going by id gives several snakes a fixed order in which they take numbers from the random
    // source and deal their hits.
    for_each_unit_in_id_order(game_state.battle_units, [&](int64_t, Unit& unit, uint32_t) {
        if (is_snake(unit)) update_one_snake(unit, dt);
    });
}

// Keeps a live target while an attack is running, picks a new one if it has died, and picks afresh
// whenever the snake is idle. An idle snake with laser cooldown left also starts a pattern here;
// with the cooldown spent it leaves the turn to start_snake_laser.
Unit* choose_snake_target(Unit& snake) {
    Unit* current = find_battle_unit(snake.target_id);
    const bool live = current && unit_is_live(*current);
    const bool idle = snake.snake_pattern_timer <= 0 && snake.snake_laser_timer <= 0;
    if (idle) {
        snake.snake_pattern_timer = 0;
        snake.snake_pattern = no_pattern;
    } else if (live) {
        return current;
    }
    // Cleared before the search, so that finding nobody leaves no stale target behind.
    snake.target_id = 0;
    const int64_t id = nearest_unit_weighted({snake.x, snake.y}, snake.id, game_state.battle_units,
                                             opposite_side_mask(snake));
    Unit* target = find_battle_unit(id);
    if (!target) return nullptr;
    snake.target_id = id;
    if (idle && snake.snake_laser_cooldown > 0) start_snake_pattern(snake, *target);
    return target;
}

void start_snake_pattern(Unit& snake, const Unit& target) {
    if (snake.snake_clock < snake_emergence_seconds || snake.snake_pattern_timer > 0 ||
        snake.snake_laser_timer > 0 || !(snake.snake_laser_cooldown > 0))
        return;
    // Makes the first hit fall due at once, when apply_snake_pattern_hits runs later in the same
    // update.
    snake.snake_hit_cooldown = 0;
    snake.snake_pattern = int32_t(next_raw_draw() % 3);
    if (snake.snake_pattern == 0) {
        snake.snake_pattern_timer = 2;
        // Both beams are fixed on the place where the target stands now; they do not follow it
        // during the 2 s.
        for (auto& point : snake.snake_beam_points) set_point(point, position_of(target));
    } else {
        snake.snake_pattern_timer = 5;
        // The phase grows by 5 rad per second, so 5 s of sweeping cover 25 rad, just under four
        // full swings.
        snake.snake_spin_phase = 0;
    }
    stop_loop(snake);
    play_sound(sound_id_of(snake.snake_pattern_timer <= 2 ? "beam_short" : "beam_long", 0), sound_group_battlefield,
               0.4, stereo_pan_for_x(snake.x));
}

b2Vec2 snake_local_point(const Unit& snake, b2Vec2 local) {
    return position_of(snake) + rotate_vector(local, snake.angle - pi);
}

void snake_sweep_beam_ends(const Unit& snake, b2Vec2& upper, b2Vec2& lower) {
    // Pattern 1 swings both beams together, while pattern 2 negates the upper phase so that they
    // move against each other. At phase pi / 2 the local end heights are 440 and 365 in pattern 1,
    // and -360 and 365 in pattern 2. Hits and drawing both take the ends from here.
    const float p2 = snake.snake_spin_phase, p1 = snake.snake_pattern == 2 ? -p2 : p2;
    upper = snake_local_point(snake, {-1290, 40 + 400 * std::sin(p1)});
    lower = snake_local_point(snake, {-1290, -35 + 400 * std::sin(p2)});
}

// Gives a pulse of beam hits whenever the hit cooldown has run out. The cooldown is set anew and
// not added to, so a long update still yields one pulse.
void apply_snake_pattern_hits(Unit& snake, double dt) {
    if (snake.snake_pattern_timer <= 0 || snake.snake_laser_timer > 0) return;
    const bool can_hit = snake.snake_hit_cooldown <= 0;
    SnakeBeamContext context{&snake, snake.attributes[attribute_damage].value};
    if (snake.snake_pattern == 0) {
        if (!can_hit) return;
        // Both beams end on the spot: a unit there takes two hits a pulse.
        for (int i : {1, 0}) {
            const b2Vec2 point{snake.snake_beam_points[i][0], snake.snake_beam_points[i][1]};
            query_battle_units_around(point, 10, snake_beam_hit, &context);
        }
    } else if (snake.snake_pattern == 1 || snake.snake_pattern == 2) {
        // Advanced before the cooldown test, so the beams keep moving between pulses.
        snake.snake_spin_phase += float(5 * dt);
        if (!can_hit) return;
        b2Vec2 upper, lower;
        snake_sweep_beam_ends(snake, upper, lower);
        query_battle_units_along(snake_local_point(snake, upper_eye), upper, 2, snake_beam_hit, &context);
        query_battle_units_along(snake_local_point(snake, lower_eye), lower, 2, snake_beam_hit, &context);
    } else {
        return;
    }
    snake.snake_hit_cooldown = 0.2f;
}

bool snake_beam_hit(Unit& victim, void* context) {
    const auto* beam = static_cast<const SnakeBeamContext*>(context);
    if (!beam || !beam->snake) return false;
    if (victim.id == 0 || !unit_is_live(victim) || !is_player_side_tags(unit_tags(victim))) return true;
    apply_hit_to_unit(victim, {.damage = beam->damage,
                               .attacker_id = beam->snake->id,
                               .attacker_card_id = beam->snake->source_card_id});
    return true;
}

// Unlike the eye beams, the laser marks its hits as knocked and passes over the units that
// laser_candidate rejects.
bool snake_laser_hit(Unit& victim, void* context) {
    const Unit* snake = static_cast<const Unit*>(context);
    if (!snake) return false;
    if (!laser_candidate(victim)) return true;
    apply_hit_to_unit(victim, {.damage = snake->attributes[attribute_damage].value,
                               .knocked = true,
                               .attacker_id = snake->id,
                               .attacker_card_id = snake->source_card_id});
    return true;
}

// Finds the most crowded spot: for each candidate it counts those within 135 px, takes the one
// with the highest count, nearer to the snake on a tie, and returns the mean position of its
// group. With units at x = 0, 100 and 200 in a row the counts are 2, 3 and 2, so the result is x =
// 100. Without candidates it returns false and leaves out unchanged.
bool find_snake_laser_cluster(const Unit& snake, b2Vec2& out) {
    std::vector<b2Vec2> points;
    for (const auto& [id, unit] : game_state.battle_units)
        if (laser_candidate(unit)) points.push_back(position_of(unit));
    if (points.empty()) return false;
    const float reach = laser_group_radius * laser_group_radius;
    auto near = [&](b2Vec2 a, b2Vec2 b) {
        const b2Vec2 d = a - b;
        return d.x * d.x + d.y * d.y <= reach;
    };
    size_t best = 0;
    int32_t best_count = -1;
    float best_distance = 0;
    for (size_t q = 0; q < points.size(); ++q) {
        int32_t count = 0;
        // Each point is near itself, so the winning count is at least 1 and the division below is
        // sound.
        for (const b2Vec2& other : points) count += near(points[q], other);
        const b2Vec2 d = points[q] - position_of(snake);
        const float squared = d.x * d.x + d.y * d.y;
        if (count > best_count || (count == best_count && squared < best_distance)) {
            best = q;
            best_count = count;
            best_distance = squared;
        }
    }
    b2Vec2 sum{0, 0};
    for (const b2Vec2& other : points)
        if (near(points[best], other)) sum += other;
    out = sum * (1.0f / float(best_count));
    return true;
}

void start_snake_laser(Unit& snake) {
    if (snake.snake_laser_timer > 0 || snake.snake_pattern_timer > 0 || snake.snake_laser_cooldown > 0) return;
    b2Vec2 group;
    if (!find_snake_laser_cluster(snake, group)) {
        // With nobody to aim at, the search is put off for 0.2 s. The positive cooldown also lets
        // choose_snake_target start a pattern meanwhile, for instance against a retreating unit
        // that the laser spares.
        snake.snake_laser_cooldown = 0.2f;
        return;
    }
    stop_loop(snake);
    snake.loop_sound = play_sound_instance(sound_id_of("snake_spin", 0), true, sound_group_battlefield, 0.1,
                                           stereo_pan_for_x(snake.x));
    // The laser point sets out from the snake itself, at rest.
    set_point(snake.snake_laser_point, position_of(snake));
    set_point(snake.snake_laser_target, group);
    set_point(snake.snake_laser_velocity, {0, 0});
    snake.snake_pattern = no_pattern;
    snake.snake_laser_timer = laser_seconds;
    snake.snake_laser_tick = 0.2f;
    snake.snake_laser_retarget = 0;
    snake.snake_laser_distance = distance(group, position_of(snake));

    // Old effects are cleared first so that a new laser does not stack its rune and eye on those
    // of the last one.
    clear_effects(snake.snake_rune_effects);
    spawn_snake_rune_effect(snake.snake_rune_effects, {0, 0}, 0, laser_seconds);
    clear_effects(snake.snake_eye_effects);
    EffectEmitter eye = init_effect_emitter();
    eye.instance = init_effect_instance();
    eye.instance.animation = sprite_animation_named("vfx-snake-head-eye");
    eye.instance.position = {0, -5, 0};
    eye.instance.lifetime = laser_seconds;
    eye.instance.alpha_curve.easing = fade_pulse_envelope;
    eye.max_count = 1;
    add_effect_emitter(snake.snake_eye_effects, eye);
}

// Moves the laser point through its 7.5 s: resting on the snake until 1.25, flying out until 2.25,
// chasing the crowd until 6.25, returning until 7.25, then resting again. Hits are dealt after the
// move, at the new point, and the end of the timer resets the state and draws the next cooldown.
void update_snake_laser(Unit& snake, double dt) {
    if (!(snake.snake_laser_timer > 0)) return;
    snake.snake_laser_timer -= float(dt);
    const float elapsed = laser_seconds - std::max(snake.snake_laser_timer, 0.0f);
    const b2Vec2 home = position_of(snake);
    if (elapsed < 6.25f) {
        snake.snake_laser_retarget -= float(dt);
        if (snake.snake_laser_retarget <= 0) {
            b2Vec2 group;
            // If the crowd is gone the last aim is kept, so the point goes on to where it was.
            if (find_snake_laser_cluster(snake, group)) set_point(snake.snake_laser_target, group);
            snake.snake_laser_retarget = 0.2f;
        }
    }
    const b2Vec2 aim{snake.snake_laser_target[0], snake.snake_laser_target[1]};
    if (elapsed < 1.25f) {
        set_point(snake.snake_laser_point, home);
        set_point(snake.snake_laser_velocity, {0, 0});
        // Refreshed up to the launch and then used as a speed, so the point flies out at a pace
        // that matches the distance in one second, but at no less than 350 px/s.
        snake.snake_laser_distance = distance(aim, home);
    } else if (elapsed < 2.25f) {
        move_snake_laser_point(snake, aim, std::max(snake.snake_laser_distance, 350.0f), dt);
    } else if (elapsed < 6.25f) {
        move_snake_laser_point(snake, aim, 350, dt);
    } else if (elapsed < 7.25f) {
        set_point(snake.snake_laser_velocity, {0, 0});
        // Covers the share of the remaining way that dt is of the remaining time: 0.5 s before the
        // end, a step of 0.05 s closes a tenth of the gap. Home is read anew in each update, so
        // the point meets the swaying head.
        const float f = std::min(float(dt) / (7.25f - elapsed), 1.0f);
        set_point(snake.snake_laser_point, laser_point(snake) + (home - laser_point(snake)) * f);
    } else {
        set_point(snake.snake_laser_point, home);
    }
    if (snake.snake_laser_timer > 0) {
        snake.snake_laser_tick -= float(dt);
        // A long tick gives every pulse that fell due in it.
        while (snake.snake_laser_tick <= 0) {
            query_battle_units_around(laser_point(snake), laser_group_radius, snake_laser_hit, &snake);
            // Added to rather than reset, so the overshoot counts: from 0.1 a step of 0.45 s
            // leaves -0.35, which gives two pulses and ends at 0.05. Both strike around the same
            // point.
            snake.snake_laser_tick += 0.2f;
        }
    }
    if (snake.snake_laser_timer <= 0) {
        set_point(snake.snake_laser_point, home);
        set_point(snake.snake_laser_velocity, {0, 0});
        snake.snake_laser_timer = 0;
        // Five to ten seconds in which the patterns have their turn.
        snake.snake_laser_cooldown = float(5 + 5 * game_random_unit());
        clear_effects(snake.snake_eye_effects);
        clear_effects(snake.snake_rune_effects);
    }
}

// Steers the point smoothly toward the target. The wanted speed is twice the distance, capped at
// speed, so at 350 px/s braking begins 175 px away and 50 px away it is 100 px/s.
void move_snake_laser_point(Unit& snake, b2Vec2 target, float speed, double dt) {
    if (!(speed > 0) || !(dt > 0)) return;
    const b2Vec2 d = target - laser_point(snake);
    const float g = std::hypot(d.x, d.y);
    const b2Vec2 desired = g > 0 ? d * (std::min(speed, 2 * g) / g) : b2Vec2{0, 0};
    b2Vec2 velocity{snake.snake_laser_velocity[0], snake.snake_laser_velocity[1]};
    // The exponential makes the easing nearly independent of the step length; a step of 0.1 s
    // closes about 55 % of the speed difference.
    velocity += (desired - velocity) * float(1 - std::exp(-8 * dt));
    set_point(snake.snake_laser_velocity, velocity);
    set_point(snake.snake_laser_point, laser_point(snake) + velocity * float(dt));
}

// Builds the emergence curve once, on first use, as a Catmull-Rom spline through the nine control
// points, with the end points repeated where a neighbour is lacking. Eight spans of 24 samples
// plus the last point give 193 points, and lengths holds the distance along the curve up to each.
const SnakePath& snake_path() {
    static const SnakePath path = [] {
        const b2Vec2 control[9] = {{-804, 470}, {-553, 200}, {-222, 200}, {128, 439}, {344, 548},
                                   {651, 355},  {644, 30},   {370, -68},  {72, -70}};
        SnakePath p;
        for (int i = 0; i < 8; ++i) {
            const b2Vec2 p0 = control[std::max(i - 1, 0)], p1 = control[i], p2 = control[i + 1],
                         p3 = control[std::min(i + 2, 8)];
            for (int k = 0; k < 24; ++k) {
                const float u = float(k) / 24, u2 = u * u, u3 = u2 * u;
                p.points.push_back(0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                                           (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3));
            }
        }
        p.points.push_back(control[8]);
        p.lengths.push_back(0);
        for (size_t i = 1; i < p.points.size(); ++i)
            p.lengths.push_back(p.lengths.back() + distance(p.points[i], p.points[i - 1]));
        return p;
    }();
    return path;
}

// Turns a distance along the curve into a position. A negative distance lands on the straight
// extension before the start, which is where the body waits before it has come out.
b2Vec2 point_on_path(const SnakePath& path, float s) {
    const std::vector<b2Vec2>& p = path.points;
    const size_t n = p.size();
    if (n == 0) return {0, 0};
    const float total = path.lengths.back();
    // Beyond an end the path goes on straight along its end edge.
    auto beyond = [&](b2Vec2 from, b2Vec2 edge, float by) {
        const float l = std::hypot(edge.x, edge.y);
        return l > 0 ? from + edge * (by / l) : from;
    };
    if (n == 1) return p[0];
    if (s <= 0) return beyond(p[0], p[1] - p[0], s);
    if (s >= total) return beyond(p[n - 1], p[n - 1] - p[n - 2], s - total);
    // Finds the first length greater than s; the tests above keep i between 1 and n - 1. With
    // lengths 0, 10, 30 and s = 15, i is 2 and f is 5 / 20 = 0.25.
    const size_t i = size_t(std::upper_bound(path.lengths.begin(), path.lengths.end(), s) - path.lengths.begin());
    const float a = path.lengths[i - 1], edge = path.lengths[i] - a;
    const float f = edge > 0 ? (s - a) / edge : 0;
    return p[i - 1] + (p[i] - p[i - 1]) * f;
}

// Lays the segments head first along the curve, blends the head onto the unit's pose and then
// bends the neck to meet it. It changes nothing in the snake, so it can be called at any clock
// value once the base pose is set.
std::vector<SnakeSegment> snake_body_layout(const Unit& snake) {
    const SnakePath& path = snake_path();
    const float total = path.lengths.back();
    std::vector<SnakeSegment> segments;
    // Spacing is 80 px less than the sprite's size, so neighbouring sprites overlap.
    const float head_length = float(sprite_animation_named("boss-snake-head").width) - 80;
    segments.push_back({"boss-snake-head", head_length, {0, 0}, -pi});
    for (int32_t i = 0; i < body_segment_count; ++i) {
        const char* sprite = i % 2 == 0 ? "boss-snake-segment-b" : "boss-snake-segment-a";
        segments.push_back({sprite, float(sprite_animation_named(sprite).height) - 80, {0, 0}, 0});
    }
    // Laid along the path so that, fully out, the head's middle is on the base point.
    const b2Vec2 base{snake.snake_base_pose[0], snake.snake_base_pose[1]};
    const b2Vec2 anchor = 0.5f * (point_on_path(path, total) + point_on_path(path, total - head_length));
    // The distance of the head's tip along the curve; later segments follow behind it by the
    // lengths before them.
    float s = std::clamp(snake.snake_clock / snake_emergence_seconds, 0.0f, 1.0f) * total;
    for (SnakeSegment& segment : segments) {
        const b2Vec2 a = point_on_path(path, s), b = point_on_path(path, s - segment.length);
        segment.centre = 0.5f * (a + b) + base - anchor;
        segment.angle += std::atan2(a.y - b.y, a.x - b.x);
        s -= segment.length;
    }
    // The head glides onto the unit's pose over the last second of the emergence.
    SnakeSegment& head = segments[0];
    const float w = std::clamp(snake.snake_clock - (snake_emergence_seconds - 1), 0.0f, 1.0f);
    // Smoothstep: the blend starts and ends without a jerk, with g = 0.156 at w = 0.25 and 0.5 at
    // w = 0.5. From the end of the emergence on, the head sits exactly on the unit.
    const float g = w * w * (3 - 2 * w);
    head.centre += (position_of(snake) - head.centre) * g;
    const float turn = snake.angle - snake.snake_base_pose[2];
    // Sine and cosine wrap the turn into -pi to pi, so the head takes the short way round.
    head.angle += g * std::atan2(std::sin(turn), std::cos(turn));

    // The neck follows the head: a few joints relaxed toward it, lengths kept.
    const int32_t joints = std::min(int32_t(segments.size()), neck_joint_count);
    std::vector<b2Vec2> joint(static_cast<size_t>(joints));
    // Joint 0 is the front end of segment 1, and joint j the rear end of segment j, so segment j
    // lies between joints j - 1 and j.
    joint[0] = segments[1].centre + along(segments[1].angle, segments[1].length / 2);
    for (int32_t j = 1; j < joints; ++j)
        joint[j] = segments[j].centre - along(segments[j].angle, segments[j].length / 2);
    const b2Vec2 root = joint[joints - 1];
    const b2Vec2 goal = head.centre - along(head.angle + pi, head.length / 2);
    auto place = [&](int32_t moved, int32_t fixed, float length) {
        const b2Vec2 d = joint[moved] - joint[fixed];
        const float l = std::hypot(d.x, d.y);
        if (l > 0) joint[moved] = joint[fixed] + d * (length / l);
    };
    // Each pass works from the fixed root up to the head, then from the head's rear end back down,
    // restoring the lengths both times. Ending on the downward run keeps the neck attached to the
    // head; what error is left falls at the root.
    for (int32_t pass = 0; pass < neck_passes; ++pass) {
        joint[joints - 1] = root;
        for (int32_t j = joints - 2; j >= 0; --j) place(j, j + 1, segments[j + 1].length);
        joint[0] = goal;
        for (int32_t j = 0; j + 1 < joints; ++j) place(j + 1, j, segments[j + 1].length);
    }
    for (int32_t j = 1; j < joints; ++j) {
        segments[j].centre = 0.5f * (joint[j - 1] + joint[j]);
        const b2Vec2 d = joint[j - 1] - joint[j];
        segments[j].angle = std::atan2(d.y, d.x);
    }
    return segments;
}

void draw_snake_body(const Unit& snake, const std::vector<SnakeSegment>& segments) {
    // Runs from the tail to the head, so the head is painted last; the depths fall with it from
    // 121.544 to 121.5. The test comes before the decrement, which keeps the unsigned index from
    // wrapping inside the loop.
    for (size_t i = segments.size(); i-- > 0;) {
        const SnakeSegment& segment = segments[i];
        draw_boss_frame(snake, sprite_animation_named(segment.sprite), 0, false, segment.centre,
                        121.5f + float(i) * 0.001f, segment.angle);
    }
}

void draw_red_laser(b2Vec2 from, b2Vec2 to) {
    const float length = distance(from, to);
    const SpriteAnimation& laser = sprite_animation_named("vfx-red-laser-action");
    reset_current_sprite();
    // A beam without length has no direction, and a sprite without width would mean dividing by
    // zero in the scale.
    if (!(length > 0) || laser.frames.empty() || laser.width == 0) return;
    set_sprite_frame(laser, frame_index_at_time(laser, battle_seconds, true), true);
    // Stretched along its width only and centred between the ends: a 600 px beam from a 300 px
    // sprite is scaled by 2.
    scale_sprite_about_centre(length / float(laser.width), 1);
    const b2Vec2 middle = 0.5f * (from + to);
    current_sprite.position = {middle.x, middle.y, 121};
    current_sprite.rotation = std::atan2(to.y - from.y, to.x - from.x);
    draw_sprite();
}

void draw_snake_eye_cloud(const Unit& snake, b2Vec2 eye, bool mirrored) {
    const SpriteAnimation& cloud = sprite_animation_named("vfx-laser-eye-cloud-action");
    reset_current_sprite();
    if (cloud.frames.empty()) return;
    set_sprite_frame(cloud, frame_index_at_time(cloud, battle_seconds, true), true);
    // Shifts the sprite's centre away from the eye in the head's frame; a 200 x 100 cloud gets
    // (42, 64), and (42, -64) when mirrored for the lower eye.
    b2Vec2 offset{float(cloud.width) / 2 - 58, 114 - float(cloud.height) / 2};
    if (mirrored) {
        offset.y = -offset.y;
        // Flipped through the texture rows: a quad of negative height would
        // face away and the batch's face culling would drop it.
        current_sprite.uv.v += current_sprite.uv.h;
        current_sprite.uv.h = -current_sprite.uv.h;
    }
    const b2Vec2 at = snake_local_point(snake, eye + offset);
    current_sprite.position = {at.x, at.y, 120.999f};
    current_sprite.rotation = snake.angle - pi;
    draw_sprite();
}

void draw_snake_bosses() {
    for (const auto& [id, snake] : game_state.battle_units) {
        if (!is_snake(snake)) continue;
        const std::vector<SnakeSegment> segments = snake_body_layout(snake);
        draw_snake_body(snake, segments);
        const SnakeSegment& head = segments[0];
        draw_effects(snake.effects, {snake.x, snake.y, 125}, snake.angle);
        draw_effects(snake.snake_eye_effects, {head.centre.x, head.centre.y, 121.5f}, head.angle);
        draw_effects(snake.snake_rune_effects, {snake.snake_laser_point[0], snake.snake_laser_point[1], 121.5f}, 0);
        if (snake.snake_clock >= snake_emergence_seconds) draw_hp_bar(snake, 1.0f, 1.0f, 3.0f, 1.5f, 70.0f);
        // What follows belongs to the patterns, so a snake that is idle or firing the laser is
        // finished here.
        if (!(snake.snake_pattern_timer > 0) || snake.snake_laser_timer > 0) continue;
        draw_snake_eye_cloud(snake, upper_eye, false);
        draw_snake_eye_cloud(snake, lower_eye, true);
        const b2Vec2 e1 = snake_local_point(snake, upper_eye), e2 = snake_local_point(snake, lower_eye);
        if (snake.snake_pattern == 0) {
            draw_red_laser(e1, {snake.snake_beam_points[0][0], snake.snake_beam_points[0][1]});
            draw_red_laser(e2, {snake.snake_beam_points[1][0], snake.snake_beam_points[1][1]});
        } else {
            b2Vec2 upper, lower;
            // Computed from the stored phase with the same function as the hits, so the painted
            // sweep matches the one that strikes.
            snake_sweep_beam_ends(snake, upper, lower);
            draw_red_laser(e1, upper);
            draw_red_laser(e2, lower);
        }
    }
}
