/*
 * Turns one ranged attack into projectiles. launch_projectile_attack first picks the number of
 * shots, their pattern and colours from the unit's kind, then the speed, then one aim that leads a
 * moving target; its loop turns that aim for each shot, fills in a projectile and appends it to
 * game_state.projectiles. Nothing is hurt here: a hit record is rolled at launch and travels with
 * the shot. The shared volley list is emptied at the start of each call, and the loop relies on
 * that.
 */
#include "battle/combat/projectile_attacks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/combat/projectiles.h"
#include "battle/presentation/battle_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/units.h"
#include "platform/random.h"
#include "render/effects.h"
#include "state/game_state.h"

namespace {

enum ShotPattern { pattern_plain, pattern_fan, pattern_ring };

constexpr float pi_f = 3.14159265f;

// The witch doctor's flasks: damage, healing, haste, slowing, Midas. A potion
// flask leaves the potion of its own number.
constexpr float flask_colours[5][3] = {
    {233, 138, 243}, {62, 238, 74}, {233, 52, 64}, {102, 209, 242}, {240, 215, 103}};
// set_flask casts the flask number straight to potion_kind, so a change in either enum has to stop
// the build here.
static_assert(attack_heal_flask == potion_heal && attack_haste_flask == potion_haste &&
              attack_slow_flask == potion_slow && attack_midas_flask == potion_midas);

// Kept between calls so a volley does not allocate.
std::vector<AttackVariant> volley;

float attribute(const Unit& unit, AttributeKind kind) { return float(unit.attributes[kind].value); }

void set_colour(float (&colour)[4], const float* rgba) {
    for (int i = 0; i < 4; ++i) colour[i] = rgba[i];
}

void set_flask(Projectile& p, const Unit& attacker, AttackVariant flask) {
    if (flask < attack_plain || flask > attack_midas_flask) return;
    const float rgba[4] = {flask_colours[flask][0] / 255, flask_colours[flask][1] / 255,
                           flask_colours[flask][2] / 255, 1};
    set_colour(p.colour, rgba);
    // projectile_impact divides the splash radius by this size: a plain flask with a splash of 75
    // px shows its impact at scale 1.5.
    p.impact_size = 50;
    // Only this flask carries a hit, and so only it makes the two draws of make_hit_record.
    if (flask == attack_plain) {
        p.hit = make_hit_record(attacker);
        p.hit_radius_end = attribute(attacker, attribute_damage_radius);
        p.splash_radius = attribute(attacker, attribute_splash_radius);
        return;
    }
    const float duration = attribute(attacker, attribute_flasks_effect_duration);
    p.potion = 1;
    p.potion_kind = int32_t(flask);
    p.potion_source_card_id = attacker.source_card_id;
    p.potion_radius = attribute(attacker, attribute_splash_radius);
    p.potion_duration = duration;
    switch (p.potion_kind) {
        case potion_heal:
            // Replaces the radius set above: the healing area does not grow with the splash
            // attribute.
            p.potion_radius = 50;
            p.potion_amount = attacker.attributes[attribute_goo_heal_per_tick].value;
            break;
        case potion_haste: p.potion_value = attacker.attributes[attribute_attack_speed_flask_increase].value + 1; break;
        case potion_slow:
            // The ground duration scales the flask duration: 0.5 and 8 give 4. The slow is stored
            // as the factor that remains, so 0.25 gives 0.75.
            p.potion_duration = attribute(attacker, attribute_slow_flask_ground_duration) * duration;
            p.potion_value = 1 - attacker.attributes[attribute_frosty_flask_slow].value;
            break;
        case potion_midas: p.potion_amount = attacker.attributes[attribute_goo_heal_per_tick].value; break;
    }
}

// The flame: an invisible projectile whose hit circle grows under a fire effect.
void set_fire_breath(Projectile& p, const Unit& attacker, float size, Vec2& aim) {
    // Looked up at each breath: a reference kept from the first would dangle
    // once the sprite atlas is loaded again.
    const SpriteAnimation& fire = find_battle_animation("vfx-dragonfire-action");
    const float c = std::cos(attacker.angle), s = std::sin(attacker.angle);
    if (battle_effects_shown()) {
        EffectInstance instance = init_effect_instance();
        instance.animation = fire;
        const float ahead = 60 + 83 * size;
        instance.position = {attacker.x + ahead * c, attacker.y + ahead * s, 125};
        instance.scale_curve.base.value = {size, size};
        instance.rotation_curve.base.value = attacker.angle;
        spawn_effect_instance(game_state.battle_effects, instance);
    }
    // The caller's aim is rewritten to a point ahead along the attacker's angle, so the flame goes
    // where the attacker faces and not to the predicted meeting point.
    aim = {attacker.x + 120 * size * c, attacker.y + 120 * size * s};
    p.visible = 0;
    p.hit = make_hit_record(attacker);
    p.hit_radius_start = 1;
    p.hit_radius_end = attribute(attacker, attribute_damage_radius);
    // A flame of no size does not move; it then grows at once instead of dividing by zero.
    const float distance = std::hypot(aim.x - attacker.x, aim.y - attacker.y);
    // The dragon's speed is 300 px/s per unit of size, so this comes to 0.4 s for any size above
    // zero: 120 / 300 or 240 / 600.
    p.hit_radius_grow_time = p.speed > 0 ? distance / p.speed : 0;
}

}  // namespace

// From (0, 0) toward (200, 0) the shot starts at (50, 0), toward (30, 0) at (29, 0). Equal points
// give a zero direction and return `to` itself.
Vec2 projectile_launch_point(Vec2 from, Vec2 to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const Vec2 u = length > 0 ? Vec2{dx / length, dy / length} : Vec2{0, 0};
    if (length > 50) return {from.x + 50 * u.x, from.y + 50 * u.y};
    return {to.x - u.x, to.y - u.y};
}

// Solves |r + v t| = speed t for the time t, r being the target seen from the start; squared, this
// is a t² + b t + c = 0. A target 100 px ahead, fleeing at 100 px/s from a shot of 200 px/s, gives
// a = -30000, b = 20000, c = 10000 and t = 1, so they meet 200 px from the start.
bool intercept_point(Vec2 start, Vec2 position, Vec2 velocity, float speed, Vec2& out) {
    const float rx = position.x - start.x, ry = position.y - start.y;
    const float a = velocity.x * velocity.x + velocity.y * velocity.y - speed * speed;
    const float b = 2 * (velocity.x * rx + velocity.y * ry);
    const float c = rx * rx + ry * ry;
    float t = 0;
    if (std::fabs(a) < 0.0001f) {
        // As fast as the shot: it catches up only when the target comes closer.
        if (std::fabs(b) < 0.0001f) return false;
        // Without the square term the equation is linear; b is negative for an approaching target,
        // which makes t positive.
        t = -c / b;
        if (!(t > 0)) return false;
    } else {
        const float d = b * b - 4 * a * c;
        if (d < 0) return false;
        const float root = std::sqrt(d);
        const float t1 = (-b - root) / (2 * a), t2 = (root - b) / (2 * a);
        // The earliest meeting in the future counts; a negative root lies in the past.
        if (t1 > 0)
            t = t2 > 0 ? std::fmin(t1, t2) : t1;
        else if (t2 > 0)
            t = t2;
        else
            return false;
    }
    out = {position.x + velocity.x * t, position.y + velocity.y * t};
    return true;
}

void launch_projectile_attack(Unit& attacker, Unit& target) {
    const UnitDefinition* definition = find_unit_definition(attacker.definition);
    if (!definition) return;
    const int32_t kind = definition->kind;
    int32_t shots = 1;
    ShotPattern pattern = pattern_plain;
    float spread = 0.7853982f;
    float colours[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    BossPhaseKind phase_kind = BossPhaseKind::wave;
    volley.clear();

    if (kind == unit_kind_wizard) {
        const double fraction = attacker.health / attacker.attributes[attribute_health].value;
        // The first phase whose threshold lies below the remaining share of health is taken, so
        // the order of the list matters: with thresholds 0.6, 0.3 and 0, a share of 0.5 picks the
        // second. If none fits, one white wave shot remains.
        for (const BossPhase& phase : attacker.boss_phases) {
            if (!(double(phase.threshold) < fraction)) continue;
            for (int i = 0; i < 2; ++i) set_colour(colours[i], phase.colours[i]);
            phase_kind = phase.kind;
            if (phase.kind == BossPhaseKind::ring) shots = 10, pattern = pattern_ring;
            if (phase.kind == BossPhaseKind::fan) shots = 3, pattern = pattern_fan;
            break;
        }
    } else if (kind == unit_kind_witch_doctor) {
        const AttackVariant variant = attacker.attack_variant;
        const double chance = attacker.attributes[attribute_additional_flask_chance].value;
        // The test for a chance above 0 comes before the draw, so a unit without that chance uses
        // up no random number here.
        if (variant >= attack_heal_flask && variant <= attack_every_flask && chance > 0 && chance > game_random_unit())
            add_one_value_effect(attacker, 1, 10.0);
        if (variant == attack_every_flask) {
            // Damage and healing are in each volley; the other three join only when their
            // attribute is not zero, giving two to five flasks over 10 degrees.
            volley = {attack_plain, attack_heal_flask};
            if (attacker.attributes[attribute_attack_speed_flask].value != 0) volley.push_back(attack_haste_flask);
            if (attacker.attributes[attribute_slow_flask].value != 0) volley.push_back(attack_slow_flask);
            if (attacker.attributes[attribute_midas_flask_chance].value != 0) volley.push_back(attack_midas_flask);
            shots = int32_t(volley.size());
            pattern = pattern_fan;
            spread = 0.17453292f;
        }
    } else if (kind == unit_kind_cryomancer && attacker.attack_variant == attack_shard_fan) {
        shots = 9;
        pattern = pattern_fan;
        spread = 0.5235988f;
    }

    float speed = 200;
    float dragon_size = 0;
    if (kind == unit_kind_dragon) {
        // A damage radius of 50 px counts as size 1 and flies at 300 px/s.
        const double size = attacker.attributes[attribute_damage_radius].value / 50;
        dragon_size = float(size);
        speed = float(size * 1.5) * 200;
    }

    const Vec2 from{attacker.x, attacker.y};
    const Vec2 target_position{target.x, target.y};
    // Stays the target's present position when the body is invalid or intercept_point finds no
    // meeting.
    Vec2 aim = target_position;
    if (b2Body_IsValid(target.body)) {
        const b2Vec2 v = b2Body_GetLinearVelocity(target.body);
        intercept_point(projectile_launch_point(from, target_position), target_position, {v.x * 20, v.y * 20},
                        speed, aim);
    }

    const float distance = std::hypot(aim.x - from.x, aim.y - from.y);
    const float aim_angle = std::atan2(aim.y - from.y, aim.x - from.x);
    for (int32_t i = 0; i < shots; ++i) {
        Vec2 shot_aim = aim;
        if (pattern != pattern_plain && (pattern == pattern_ring || shots > 1)) {
            float angle = aim_angle;
            if (pattern == pattern_ring) {
                angle += 2 * pi_f * float(i) / float(shots);
            } else {
                const float half = float(shots - 1) / 2;
                // Runs from minus to plus half the spread: three shots over 45 degrees turn by
                // -22.5, 0 and 22.5. A single shot would divide by zero, which the test above
                // prevents.
                angle += (float(i) - half) / half * spread / 2;
            }
            shot_aim = {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
        }
        Projectile p;
        init_projectile(p);
        p.speed = speed;
        for (int c = 0; c < 4; ++c) p.colour[c] = definition->projectile_tint[size_t(c)];

        if (kind == unit_kind_witch_doctor) {
            // A single flask leaves the volley empty and falls back to the unit's own variant.
            set_flask(p, attacker, i < int32_t(volley.size()) ? volley[size_t(i)] : attacker.attack_variant);
        } else if (kind == unit_kind_dragon) {
            set_fire_breath(p, attacker, dragon_size, shot_aim);
        } else if (kind == unit_kind_cryomancer && attacker.attack_variant == attack_slowing_bolt) {
            p.slowing = 1;
            p.hit_radius_end = attribute(attacker, attribute_damage_radius);
        } else {
            // Rolled anew for each shot, so one shot of a fan can be critical and its neighbour
            // not.
            p.hit = make_hit_record(attacker);
            p.hit_radius_end = attribute(attacker, attribute_damage_radius);
            p.splash_radius = attribute(attacker, attribute_splash_radius);
            if (kind == unit_kind_wizard) {
                if (phase_kind == BossPhaseKind::wave) {
                    p.path = ProjectilePath::wave;
                    p.wave_amplitude = 70;
                    p.wave_frequency = 4;
                }
                p.two_colours = 1;
                set_colour(p.colour_a, colours[0]);
                set_colour(p.colour_b, colours[1]);
            }
        }

        Vec2 origin = from;
        // A shot aimed at its own origin would have no direction; the shift of 0.1 px gives it
        // one.
        if (shot_aim.x == from.x && shot_aim.y == from.y) origin = {shot_aim.x, shot_aim.y - 0.1f};
        p.impact_sound = definition->impact_sound;
        p.flight_animation = find_battle_animation(definition->projectile_effect);
        p.face_heading = definition->projectile_rotates;
        p.impact_animation = find_battle_animation(definition->impact_effect);
        p.heading = attacker.angle;
        p.target_point[0] = shot_aim.x;
        p.target_point[1] = shot_aim.y;
        p.pierce = attacker.attributes[attribute_projectile_sweep].value > 0.5;
        p.no_stop = definition->projectile_passes_target;
        // Fractions are dropped and negatives become 0 before the cast to unsigned: 2.9 gives 2.
        p.bounce_count = uint32_t(std::max(0.0, std::trunc(attacker.attributes[attribute_projectile_bounces].value)));
        // Uses the target's present position and not the turned aim, so the shots of a fan or ring
        // leave from one point.
        const Vec2 launch = projectile_launch_point(origin, target_position);
        p.position[0] = p.start_point[0] = launch.x;
        p.position[1] = p.start_point[1] = launch.y;
        game_state.projectiles.push_back(std::move(p));
    }
}
