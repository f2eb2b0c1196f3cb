/*
 * Runs a boss pinned to its home point through an entrance and then a cycle of target choice,
 * attack and cooldown. update_golem drives it: update_golem_attacks moves the running sweeps,
 * counts the attack down and picks the next one, then hold_golem_and_turn sets the body's velocity
 * and the facing. They share golem_attack, where 0 to 2 is the running attack and 3 means ready. A
 * strike adds sweeps to golem_sweeps, and golem_sweep_hit turns them into hits over the following
 * ticks. draw_golem only reads these fields to choose and time the animation.
 */
#include "battle/bosses/golem_boss.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/target_choice.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "state/game_state.h"

namespace {

constexpr float pi = 3.14159265358979f;
constexpr int32_t golem_spike = 0, golem_ready = 3;
constexpr float ready_cooldown = 0.3f;
// By attack (spike, swing up, swing down): animation suffix and strike point
// as the fraction of the attack still to run.
const char* const attack_suffixes[3] = {"-attack-middle", "-attack-up", "-attack-down"};
// A 2 s spike strikes with 0.8 s left, 1.2 s after it began; a 2 s swing strikes with 1.2 s left,
// after 0.8 s.
constexpr double strike_fractions[3] = {0.4, 0.6, 0.6};

// Both conditions must hold: a unit of the golem kind without own_behaviour is passed over by
// update and drawing alike.
bool is_golem(const Unit& unit) {
    const UnitDefinition& definition = unit_definition(unit);
    return definition.kind == unit_kind_golem && definition.own_behaviour;
}

const std::string& sprite_key(const Unit& unit) { return unit_definition(unit).sprite_key; }

// The animation sets the attack's length, so a longer one also delays the strike and lengthens the
// life of the sweeps.
double attack_seconds(const Unit& unit, int32_t attack) {
    return animation_seconds(boss_animation(sprite_key(unit), attack_suffixes[attack]));
}

void play_golem_sound(const Unit& unit, const char* entry, double volume) {
    play_sound_throttled(sound_id_of(entry, 0), sound_id_of(entry, 0) + 900000, sound_group_battlefield, volume,
                         stereo_pan_for_x(unit.x), 0.09);
}

// A point of the golem's frame: `a` along its facing, `b` to its left.
b2Vec2 local_point(const Unit& golem, float a, float b) {
    // For a golem facing left (angle pi), (400, 0) is the point 400 px to its left and (0, 200)
    // the point at its y minus 200.
    return b2Vec2{golem.x, golem.y} + rotate_vector({a, b}, golem.angle);
}

void add_sweep(Unit& golem, b2Vec2 start, b2Vec2 end, float radius, b2Vec2 push, float life) {
    GolemSweep sweep;
    sweep.start[0] = start.x, sweep.start[1] = start.y;
    sweep.end[0] = end.x, sweep.end[1] = end.y;
    sweep.push[0] = push.x, sweep.push[1] = push.y;
    sweep.radius = radius;
    sweep.remaining = sweep.duration = life;
    golem.golem_sweeps.push_back(std::move(sweep));
}

// A push of `speed` along the segment (none for a segment without length).
b2Vec2 push_along(b2Vec2 start, b2Vec2 end, float speed) {
    const b2Vec2 d = end - start;
    const float length = std::hypot(d.x, d.y);
    return length > 0 ? d * (speed / length) : b2Vec2{0, 0};
}

void strike(Unit& golem, int32_t attack, double duration) {
    static const double impact_volumes[6] = {0.7, 0.7, 0.6, 1.0, 0.9, 0.6};
    play_family_variant("stone_impact", 6, impact_volumes, golem.x, 0.09);
    // Sweeps live for a quarter of the attack: 0.5 s for a 2 s attack. An attack without duration
    // adds none.
    const float life = float(0.25 * duration);
    if (life > 0) {
        if (attack == golem_spike) {
            const b2Vec2 origin = local_point(golem, 0, 0), tip = local_point(golem, 400, 0);
            add_sweep(golem, origin, tip, 200, push_along(origin, tip, 1700), life);
            // This second zone sits at the reach fixed when the attack began. For a target 700 px
            // ahead, the first zone ends at 400 + 200 = 600 px, while this one covers about 600 to
            // 800. Each sweep has its own hit_ids, so a unit inside both zones takes both hits.
            const b2Vec2 p = local_point(golem, golem.golem_reach, 0);
            add_sweep(golem, p, p + b2Vec2{0, 20}, 100, {0, 100}, life);
        } else {
            const b2Vec2 low = local_point(golem, 150, 200), far = local_point(golem, 400, -200),
                         near = local_point(golem, 200, 200);
            // Attack 1 crosses from the positive lateral side to the negative one, attack 2 the
            // other way. As the attack is chosen by the sign of the target's lateral offset, the
            // swing begins on the target's side.
            const b2Vec2 start = attack == 1 ? low : far, end = attack == 1 ? far : near;
            add_sweep(golem, start, end, 100, push_along(start, end, 1500), life);
        }
    }
    if (attack == golem_spike) start_camera_shake(game_state.ui.camera_shake, life, 2.0, 20.0 / 3.0);
}

void start_attack(Unit& golem, int32_t attack, double duration) {
    golem.golem_attack = attack;
    // The period keeps the full length while the timer counts down; draw_golem reads the progress
    // from their ratio.
    golem.attack_period = golem.attack_timer = duration;
}

void start_spike(Unit& golem, float reach, double duration) {
    // The reach must last until strike places the second zone; update_golem_attacks clears it when
    // the attack ends.
    golem.golem_reach = reach;
    start_attack(golem, golem_spike, duration);
    // A reach of 340 gives an x offset of -308, which lies 308 px ahead of the golem because
    // offsets are turned by its angle minus pi.
    spawn_golem_attack_effect(golem, "vfx-golem-spike-attack-action", 0.3f, {32 - reach, 28.5f}, 0);
}

}  // namespace

void update_golem(Unit& unit, double dt) {
    if (!is_golem(unit)) return;
    if (!unit_is_live(unit)) {
        unit.target_id = 0;
        // Going back to ready with a full cooldown drops a half-run attack, so a golem that comes
        // back to life does not finish it. Clearing the sweeps stops zones already under way from
        // hitting.
        unit.golem_attack = golem_ready;
        unit.golem_cooldown = ready_cooldown;
        unit.golem_sweeps.clear();
        return;
    }
    // The zero vector is too short to turn by, so the facing holds still during the entrance.
    b2Vec2 to_target{0, 0};
    const float entrance = float(animation_seconds(boss_animation(sprite_key(unit), "-entrance")));
    if (unit.golem_entrance_time < entrance) {
        if (unit.golem_entrance_time == 0) play_golem_sound(unit, "golem_awaken", 0.9);
        unit.golem_entrance_time = std::min(unit.golem_entrance_time + float(dt), entrance);
    } else {
        unit.golem_idle_time += float(dt);
        // This comes before the target lookup because it may set or clear target_id.
        update_golem_attacks(unit, dt);
        const Unit* target = find_battle_unit(unit.target_id);
        to_target = target && unit_is_live(*target) ? b2Vec2{target->x - unit.x, target->y - unit.y} : b2Vec2{-1, 0};
    }
    hold_golem_and_turn(unit, to_target, dt);
}

void update_golem_attacks(Unit& unit, double dt) {
    // Older sweeps move before a strike can add new ones, so a new sweep covers its first stretch
    // on the next tick with its full life ahead.
    update_golem_sweeps(unit, dt);
    double durations[3];
    for (int32_t i = 0; i < 3; ++i) durations[i] = attack_seconds(unit, i);

    if (unit.golem_attack < golem_ready) {
        const int32_t s = unit.golem_attack;
        const double old = unit.attack_timer;
        unit.attack_timer -= dt;
        const double at = strike_fractions[s] * durations[s];
        // Comparing the timer before and after the step makes each attack strike once, however the
        // ticks fall. The strike also comes before the end of the attack is handled, so a long
        // tick that passes both still finds golem_reach set.
        if (old > at && unit.attack_timer <= at) strike(unit, s, durations[s]);
        if (unit.attack_timer <= 0) {
            unit.target_id = 0;
            unit.golem_attack = golem_ready;
            unit.golem_reach = 0;
            unit.golem_cooldown = ready_cooldown;
        }
    } else {
        unit.golem_cooldown -= float(dt);
    }
    // A running attack keeps its target and, as the facing is frozen too, strikes in the direction
    // it began with.
    if (unit.golem_attack != golem_ready) return;

    const int64_t id =
        nearest_unit_weighted({unit.x, unit.y}, unit.id, game_state.battle_units, opposite_side_mask(unit));
    const Unit* target = find_battle_unit(id);
    if (!target) {
        unit.target_id = 0;
        // The cooldown stays full while nobody is there, so a newly found opponent gets the whole
        // 0.3 s.
        unit.golem_cooldown = ready_cooldown;
        return;
    }
    unit.target_id = id;
    // The target is already stored at this point, which lets the golem turn toward it during the
    // cooldown.
    if (unit.golem_cooldown > 0) return;
    const float c = std::cos(unit.angle), s = std::sin(unit.angle);
    const float dx = target->x - unit.x, dy = target->y - unit.y;
    // The offset is split along and across the facing. At angle pi, a target at dx -300, dy 50 has
    // forward 300 and lateral -50, which leads to attack 2.
    const float forward = c * dx + s * dy, lateral = c * dy - s * dx;
    // A target behind the golem has a negative forward value and so gets the spike as well.
    if (forward < 270) {
        start_spike(unit, 340, durations[0]);
    } else if (forward < 400) {
        const int32_t attack = lateral > 0 ? 1 : 2;
        start_attack(unit, attack, durations[attack]);
        if (attack == 1)
            spawn_golem_attack_effect(unit, "vfx-golem-stone-attack-up-action", 0.1f, {-262.5f, -72}, unit.angle - pi);
        else
            spawn_golem_attack_effect(unit, "vfx-golem-stone-attack-down-action", 0.1f, {-257.5f, -59},
                                      unit.angle - pi);
    } else if (unit.damage_taken_total > 0) {
        // Out of reach it waits until it has been hurt, then thrusts exactly that far.
        start_spike(unit, forward, durations[0]);
    }
}

void update_golem_sweeps(Unit& unit, double dt) {
    for (size_t i = 0; i < unit.golem_sweeps.size();) {
        GolemSweep& sweep = unit.golem_sweeps[i];
        // The fractions of life left before and after the step bound the stretch covered in this
        // tick. With a 400 px segment, a life of 0.5 s and a dt of 0.1 s, they are 1 and 0.8, so
        // the first query runs from 0 to 80 px. Neighbouring stretches share an end point and
        // leave no gap at long ticks.
        const float before = sweep.duration > 0 ? std::clamp(sweep.remaining / sweep.duration, 0.0f, 1.0f) : 0.0f;
        sweep.remaining -= float(dt);
        const float after = sweep.duration > 0 ? std::clamp(sweep.remaining / sweep.duration, 0.0f, 1.0f) : 0.0f;
        const b2Vec2 start{sweep.start[0], sweep.start[1]};
        const b2Vec2 span = b2Vec2{sweep.end[0], sweep.end[1]} - start;
        GolemSweepContext context{&unit, &sweep};
        query_battle_units_along(start + span * (1 - before), start + span * (1 - after), sweep.radius,
                                 golem_sweep_hit, &context);
        // The hits erase no unit and change no sweep but this one's set.
        if (sweep.remaining <= 0)
            unit.golem_sweeps.erase(unit.golem_sweeps.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

bool golem_sweep_hit(Unit& victim, void* context) {
    const auto* hit = static_cast<const GolemSweepContext*>(context);
    if (!hit || !hit->golem || !hit->sweep) return false;
    Unit& golem = *hit->golem;
    if (victim.id == 0 || !unit_is_live(victim) || !unit_matches_mask(victim, opposite_side_mask(golem)) ||
        hit->sweep->hit_ids.count(victim.id))
        return true;
    // The set lasts as long as the sweep. Without it, a unit wider than one stretch, or within the
    // radius of several, would be hit again on later ticks.
    hit->sweep->hit_ids.insert(victim.id);
    apply_hit_to_unit(victim, {.damage = golem.attributes[attribute_damage].value,
                               .knockback = {hit->sweep->push[0], hit->sweep->push[1]},
                               .knocked = true,
                               .attacker_id = golem.id,
                               .attacker_card_id = golem.source_card_id});
    return true;
}

void spawn_golem_attack_effect(const Unit& unit, const char* animation, float delay, b2Vec2 offset, float heading) {
    // The sound starts with the attack, while the effect waits for its delay.
    play_golem_sound(unit, "golem_swing", 0.3);
    const b2Vec2 at = b2Vec2{unit.x, unit.y} + rotate_vector(offset, unit.angle - pi);
    EffectEmitter emitter = init_effect_emitter();
    emitter.instance = init_effect_instance();
    emitter.instance.animation = sprite_animation_named(animation);
    emitter.instance.position = {at.x, at.y, 125};
    emitter.instance.rotation_curve.base.value = heading;
    emitter.start_delay.base.value = delay;
    emitter.max_count = 1;
    add_effect_emitter(game_state.battle_effects, emitter);
}

void hold_golem_and_turn(Unit& unit, b2Vec2 to_target, double dt) {
    if (!b2Body_IsValid(unit.body)) return;
    // A tick without time counts as one 60 Hz frame, as the physics step does.
    const float step = float(usable_dt(dt));
    const b2Vec2 p = b2Body_GetPosition(unit.body) * pixels_per_metre;
    // This is the velocity that would bring the body home in one step: 10 px off at 60 Hz asks for
    // 600 px/s. The cap may stretch the return over several ticks.
    const b2Vec2 back = (b2Vec2{unit.home_x, unit.home_y} - p) * (1 / step / pixels_per_metre);
    b2Body_SetLinearVelocity(unit.body, cap_unit_velocity(back));
    unit.x = p.x;
    unit.y = p.y;
    // The way back to the left with nobody to face, (-1, 0), is long enough to turn by.
    if (unit.golem_attack != golem_ready || !(to_target.x * to_target.x + to_target.y * to_target.y >= 1)) return;
    // The difference may span more than half a turn. From 3.0 to -3.0 it is -6, which the sine and
    // cosine below bring to 0.28, the short way round.
    const float d = std::atan2(to_target.y, to_target.x) - unit.angle;
    // A negative dt counts as zero here, as the clamp needs a lower bound that is not above the
    // upper one. At 60 Hz the limit is about 0.033 rad a tick.
    const float limit = float(2 * std::max(dt, 0.0));
    const float turn = std::clamp(std::atan2(std::sin(d), std::cos(d)), -limit, limit);
    unit.angle += turn;
    // Tiny corrections while tracking a target make no sound.
    if (std::fabs(turn) > 0.005f) {
        static const double turn_volumes[6] = {0.3, 0.3, 0.3, 0.5, 0.4, 0.3};
        play_family_variant("golem_turn", 6, turn_volumes, unit.x, 1.5);
    }
}

void draw_golem(const Unit& unit) {
    if (!is_golem(unit)) return;
    const std::string& key = sprite_key(unit);
    const char* suffix = "-idle";
    double t = unit.golem_idle_time;
    bool loop = true;
    bool by_attack = false;  // timed by the running attack's progress
    if (!unit.alive) {
        suffix = "-death";
        t = unit.random_phase;  // the animation clock restarts at the death
        loop = false;
    } else if (unit.golem_entrance_time < animation_seconds(boss_animation(key, "-entrance"))) {
        suffix = "-entrance";
        t = unit.golem_entrance_time;
        loop = false;
    } else if (unit.golem_attack < golem_ready) {
        suffix = attack_suffixes[unit.golem_attack];
        by_attack = true;
    }
    const SpriteAnimation& animation = boss_animation(key, suffix);
    if (by_attack && unit.attack_period > 0)
        t = (1 - unit.attack_timer / unit.attack_period) * animation_seconds(animation);
    // At angle pi the frame is drawn unturned; the offset of the centre turns along with the
    // facing.
    const float turn = unit.angle - pi;
    draw_boss_frame(unit, animation, t, loop, b2Vec2{unit.x, unit.y} + rotate_vector({-30, -30}, turn), 122, turn);
    if (unit.alive) draw_hp_bar(unit, 1.0f, 1.0f, 3.0f, 1.5f, 70.0f);
}
