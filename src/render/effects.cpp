/*
 * Turns effect templates into live instances, moves them and passes them to the sprite drawing
 * code. Emitters create instances through spawn_from_emitter, which ends in spawn_effect_instance,
 * where the copy's random keys become fixed values that evaluate can read. update_effects runs the
 * emitters before the instances, so an emitted instance takes its first step in the same update.
 * Both lists are unordered, since a removal moves the last element into the gap. The tweens at the
 * end share no state with the effect systems: update_tween measures its own time step from
 * game_time.
 */
#include "render/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "render/current_sprite.h"

namespace {

float effect_random() { return float(rng_next_unit(effects_random_state)); }

// Takes exactly one number from the shared random state, even when lo equals hi, so adding or
// reordering calls changes the values that later effects get.
float draw_between(float lo, float hi) { return lo + effect_random() * (hi - lo); }

// Clearing the flag makes a second call harmless: the value stays as first drawn.
void resolve(ScalarKey& k) {
    if (!k.random) return;
    k.value = draw_between(k.min, k.max);
    k.random = false;
}
// The axes are drawn separately, so the result can be anywhere in the box between min and max, not
// just on its diagonal.
void resolve(Vec2Key& k) {
    if (!k.random) return;
    k.value.x = draw_between(k.min.x, k.max.x);
    k.value.y = draw_between(k.min.y, k.max.y);
    k.random = false;
}
void resolve(ColourKey& k) {
    if (!k.random) return;
    k.value.r = draw_between(k.min.r, k.max.r);
    k.value.g = draw_between(k.min.g, k.max.g);
    k.value.b = draw_between(k.min.b, k.max.b);
    k.value.a = draw_between(k.min.a, k.max.a);
    k.random = false;
}
template <class Curve>
void resolve_curve(Curve& c) {
    resolve(c.base);
    for (auto& k : c.keys) resolve(k);
}

float mix(float a, float b, float f) { return a + (b - a) * f; }
Vec2 mix(Vec2 a, Vec2 b, float f) { return {mix(a.x, b.x, f), mix(a.y, b.y, f)}; }
Colour mix(Colour a, Colour b, float f) { return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f), mix(a.a, b.a, f)}; }
float times(float v, float t) { return v * t; }
Vec2 times(Vec2 v, float t) { return {v.x * t, v.y * t}; }
Colour times(Colour v, float t) { return {v.r * t, v.g * t, v.b * t, v.a * t}; }

// With two or more keys, spaces them evenly over the progress and interpolates between neighbours:
// three keys at t = 0.75 give v = 1.5, so i = 1 and f = 0.5, halfway between the second and third.
// With fewer keys only the base counts, and a single key is ignored. An easing then scales the
// base, so it acts as the curve itself.
template <class Curve>
auto evaluate(const Curve& curve, float progress, float lifetime) {
    float t = std::clamp(progress, 0.0f, 1.0f);
    if (curve.easing) t = curve.easing(t, lifetime);
    const size_t n = curve.keys.size();
    if (n < 2) return curve.easing ? times(curve.base.value, t) : curve.base.value;
    const float v = float(n - 1) * t;
    // Progress 1 gives v = n - 1, which has no key after it; the clamp keeps i at the last pair
    // and f becomes 1. An easing that overshoots is held at the end keys in the same way.
    long i = std::clamp(long(v), 0L, long(n) - 2);
    float f = std::clamp(v - float(i), 0.0f, 1.0f);
    return mix(curve.keys[size_t(i)].value, curve.keys[size_t(i) + 1].value, f);
}

// Headless runs never show effects, and fast simulation only shows the last
// update of each frame.
bool spawning_allowed() { return !headless_mode && (updates_per_frame == 0 || last_update_of_frame); }

// Works on a copy of the template, whose random keys are still unresolved, so each spawned
// instance draws its own values. The position offset is applied before on_spawn, which can
// therefore still change the final place or any other field.
void spawn_from_emitter(EffectSystem& system, EffectEmitter& emitter) {
    EffectInstance inst = emitter.instance;
    inst.age = 0;
    inst.lifetime = emitter.instance_lifetime;
    float x1 = emitter.spawn_area[0], y1 = emitter.spawn_area[1], x2 = emitter.spawn_area[2],
          y2 = emitter.spawn_area[3];
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (emitter.spawn_area_kind == SpawnArea::rectangle) {
        float u1 = effect_random();
        float u2 = effect_random();
        inst.position.x += x1 + u1 * (x2 - x1);
        inst.position.y += y1 + u2 * (y2 - y1);
    } else if (emitter.spawn_area_kind == SpawnArea::ellipse) {
        float u1 = effect_random();
        float u2 = effect_random();
        // The square root spreads the points evenly over the area: u1 = 0.25 gives r = 0.5, so a
        // quarter of the points fall within half the radius, which holds a quarter of the area.
        // Using u1 directly would crowd the centre.
        float r = std::sqrt(u1), theta = u2 * 6.2831855f;
        inst.position.x += std::cos(theta) * r * (x2 - x1) / 2 + (x1 + x2) / 2;
        inst.position.y += std::sin(theta) * r * (y2 - y1) / 2 + (y1 + y2) / 2;
    }
    if (emitter.on_spawn) emitter.on_spawn(inst, emitter);
    spawn_effect_instance(system, inst);
}

}  // namespace

EffectInstance init_effect_instance() { return EffectInstance{}; }

// Assigning a fresh instance restores the defaults and drops the animation and curve keys it held.
void destroy_effect_instance(EffectInstance& instance) { instance = EffectInstance{}; }

EffectEmitter init_effect_emitter() { return EffectEmitter{}; }

// These read only the value of a key, so a key still marked random yields its value field and not
// a draw from its range.
float evaluate_curve(const ScalarCurve& c, float p, float l) { return evaluate(c, p, l); }
Vec2 evaluate_curve(const Vec2Curve& c, float p, float l) { return evaluate(c, p, l); }
Colour evaluate_curve(const ColourCurve& c, float p, float l) { return evaluate(c, p, l); }

// The caller's instance is left untouched and can be spawned again with new random values. The
// order in which the curves are resolved decides which random number each one gets.
void spawn_effect_instance(EffectSystem& system, const EffectInstance& instance) {
    if (!spawning_allowed()) return;
    EffectInstance inst = instance;
    // A loop_length of 500 gives a lifetime of 0.5.
    if (inst.lifetime <= 0) inst.lifetime = inst.animation.loop_length * 0.001;
    if (inst.age < 0) inst.age = 0;
    if (inst.seek_acceleration < 0) inst.seek_acceleration = 0;
    resolve(inst.colour.base);
    for (ColourKey& k : inst.colour.keys) resolve(k);
    resolve_curve(inst.alpha_curve);
    resolve_curve(inst.scale_curve);
    resolve_curve(inst.rotation_curve);
    resolve_curve(inst.acceleration_curve);
    resolve_curve(inst.velocity_curve);
    // Only these two are reset; seek_velocity is kept, so a seeking instance can start out already
    // moving.
    inst.accumulated_velocity = {};
    inst.last_step = {};
    system.instances.push_back(std::move(inst));
}

// Sorts emitters into three cases: a burst that is due now is spawned here and never stored, a
// delayed burst is stored until its delay ends, and the rest are stored to spawn at intervals. A
// max_count of 1 counts as a burst whatever its interval.
void add_effect_emitter(EffectSystem& system, const EffectEmitter& template_emitter) {
    if (!spawning_allowed()) return;
    EffectEmitter e = template_emitter;
    if (e.max_count < 0) e.max_count = 1;
    if (e.interval < 0) e.interval = 0;
    e.instance_lifetime = e.instance.lifetime > 0 ? e.instance.lifetime : e.instance.animation.loop_length * 0.001;
    resolve_curve(e.start_delay);
    // Evaluated at progress 0, so a delay curve with two or more keys and no easing uses its first
    // key.
    e.delay_remaining = std::max(0.0, double(evaluate(e.start_delay, 0.0f, 0.0f)));
    e.started = e.delay_remaining <= 0;
    const int32_t m = e.max_count;
    if (m == 0) {
        // No limit and no interval would mean endless spawning at once, so nothing is added.
        if (e.interval <= 0) return;
        e.burst = false;
    } else if (e.interval <= 0 || m == 1) {
        if (e.started) {
            for (int32_t i = 0; i < m; ++i) spawn_from_emitter(system, e);
            return;
        }
        e.burst = true;
    } else {
        e.burst = false;
    }
    e.spawned_count = 0;
    e.interval_clock = 0;
    system.emitters.push_back(std::move(e));
}

void update_effects(EffectSystem& system, double dt) {
    for (size_t i = 0; i < system.emitters.size();) {
        // Overwrites the slot at i, so references to that emitter must not be used afterwards. The
        // callers continue without advancing i, which gives the moved-in emitter its turn. The
        // size check avoids moving the last element onto itself.
        auto remove = [&] {
            if (i + 1 != system.emitters.size()) system.emitters[i] = std::move(system.emitters.back());
            system.emitters.pop_back();
        };
        EffectEmitter& e = system.emitters[i];
        // With an interval of zero the catch-up loop below would never use up its clock.
        if (e.interval <= 0 && !e.burst) {
            remove();
            continue;
        }
        double left = dt;
        bool just_started = false;
        if (e.delay_remaining > 0) {
            if (dt < e.delay_remaining) {
                e.delay_remaining -= dt;
                ++i;
                continue;
            }
            // The part of dt after the delay still counts: 0.1 left of the delay and a dt of 0.25
            // leave 0.15.
            left = dt - e.delay_remaining;
            e.delay_remaining = 0;
            e.started = true;
            just_started = true;
        }
        if (e.burst) {
            for (int32_t n = e.max_count - e.spawned_count; n > 0; --n) {
                spawn_from_emitter(system, system.emitters[i]);
                ++system.emitters[i].spawned_count;
            }
            remove();
            continue;
        }
        // Makes the first spawn due the moment the delay ends. With an interval of 0.1 and 0.15
        // left over, the clock reaches 0.25, which gives two spawns and carries 0.05 forward. An
        // emitter without a delay waits one full interval first.
        if (just_started) e.interval_clock += e.interval;
        e.interval_clock += left;
        while (system.emitters[i].interval_clock >= system.emitters[i].interval) {
            EffectEmitter& em = system.emitters[i];
            em.interval_clock -= em.interval;
            if (em.max_count != 0 && em.spawned_count >= em.max_count) break;
            spawn_from_emitter(system, em);  // appends to instances only, so em stays valid
            // Counts the attempt even when spawning is not allowed, so hidden updates still use up
            // max_count.
            ++system.emitters[i].spawned_count;
        }
        const EffectEmitter& done = system.emitters[i];
        if (done.max_count >= 1 && done.spawned_count >= done.max_count) {
            remove();
            continue;
        }
        ++i;
    }

    for (size_t i = 0; i < system.instances.size();) {
        EffectInstance& inst = system.instances[i];
        const float old_x = inst.position.x, old_y = inst.position.y;
        bool removed = false;
        if (inst.seeking && dt > 0 && inst.seek_acceleration > 0) {
            Vec3 d{inst.seek_target.x - inst.position.x, inst.seek_target.y - inst.position.y,
                   inst.seek_target.z - inst.position.z};
            float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            bool arrived = true;
            if (d2 > 1e-8f) {
                float len = std::sqrt(d2);
                // Dividing by the distance makes d a unit direction, so the acceleration has the
                // same strength near and far.
                float k = float(dt) * inst.seek_acceleration / len;
                inst.seek_velocity.x += k * d.x;
                inst.seek_velocity.y += k * d.y;
                inst.seek_velocity.z += k * d.z;
                inst.position.x += float(dt) * inst.seek_velocity.x;
                inst.position.y += float(dt) * inst.seek_velocity.y;
                inst.position.z += float(dt) * inst.seek_velocity.z;
                Vec3 r{inst.seek_target.x - inst.position.x, inst.seek_target.y - inst.position.y,
                       inst.seek_target.z - inst.position.z};
                float r2 = r.x * r.x + r.y * r.y + r.z * r.z;
                // Also counts as arrived when the step passed the target or ended farther away.
                // From 1 unit off, a step of 1.2 leaves r at -0.2, whose product with d is
                // negative. Without this a fast instance could circle its target and never land.
                arrived = !(r2 > 1e-8f && r.x * d.x + r.y * d.y + r.z * d.z > 0 && r2 <= d2);
            }
            if (arrived) {
                inst.position = inst.seek_target;
                inst.seek_velocity = {};
                removed = true;
            }
        }
        // Arriving ends the instance at once: its curves and update_function do not run again.
        if (!removed) {
            if (dt > 0) {
                // Uses the age from before this step, so the first update samples the curves at
                // their start.
                float p = inst.lifetime > 0 ? std::clamp(float(inst.age / inst.lifetime), 0.0f, 1.0f) : 0.0f;
                Vec2 a = evaluate(inst.acceleration_curve, p, float(inst.lifetime));
                Vec2 w = evaluate(inst.velocity_curve, p, float(inst.lifetime));
                // Acceleration builds up from step to step, while the velocity curve is added
                // fresh each time. An acceleration of 10 with a dt of 0.1 gives a speed of 1 and
                // moves 0.1 in the first update.
                inst.accumulated_velocity.x += a.x * float(dt);
                inst.accumulated_velocity.y += a.y * float(dt);
                inst.position.x += (inst.accumulated_velocity.x + w.x) * float(dt);
                inst.position.y += (inst.accumulated_velocity.y + w.y) * float(dt);
            }
            // Covers seeking and curve movement together, but not what update_function does to the
            // position afterwards.
            inst.last_step = {inst.position.x - old_x, inst.position.y - old_y};
            inst.age += dt;
            bool asked = inst.update_function && inst.update_function(inst, float(dt));
            // Goes back through the index because inst would dangle if the callback had spawned an
            // instance and the vector had reallocated.
            removed = asked || system.instances[i].age > system.instances[i].lifetime;
        }
        if (removed) {
            if (i + 1 != system.instances.size()) system.instances[i] = std::move(system.instances.back());
            system.instances.pop_back();
            continue;  // the moved-in instance is updated at this index
        }
        ++i;
    }
}

void draw_effects(const EffectSystem& system, Vec3 origin, float extra_rotation) {
    reset_current_sprite();
    for (const EffectInstance& inst : system.instances) {
        if (!inst.animation.frames.empty()) {
            set_sprite_frame(inst.animation, frame_index_at_time(inst.animation, inst.age, inst.loop_animation), true);
            current_sprite.nine_slice = false;
        }
        current_sprite.position = {origin.x + inst.position.x, origin.y + inst.position.y, origin.z + inst.position.z};
        const float life = float(inst.lifetime);
        const float p = inst.lifetime > 0 ? std::clamp(float(inst.age / inst.lifetime), 0.0f, 1.0f) : 0.0f;
        current_sprite.rotation = evaluate(inst.rotation_curve, p, life) + inst.angle + extra_rotation;
        Colour c = evaluate(inst.colour, p, life);
        // An easing may overshoot, so the channels are limited before alpha_curve is multiplied
        // in.
        c = {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
             std::clamp(c.a, 0.0f, 1.0f)};
        c.a *= std::clamp(evaluate(inst.alpha_curve, p, life), 0.0f, 1.0f);
        current_sprite.colour = c;
        Vec2 s = evaluate(inst.scale_curve, p, life);
        // A length below the animation's width crops the image without squeezing it: a ratio of
        // 0.5 halves both the texture width and the drawn width. A ratio of 2 keeps the whole
        // texture and stretches it to double width.
        if (inst.stretch_length != 0 && inst.animation.width != 0) {
            const float ratio = inst.stretch_length / float(inst.animation.width);
            current_sprite.uv.w *= std::clamp(ratio, 0.0f, 1.0f);
            s.x *= ratio;
        }
        scale_sprite_about_centre(s.x, s.y);
        draw_sprite();
    }
}

// Must not be called from a spawn or update callback, because update_effects is still indexing
// these lists then.
void clear_effects(EffectSystem& system) {
    system.emitters.clear();
    system.instances.clear();
}

// An inactive channel leaves output alone. Whoever activates one must also set elapsed, since it
// is not rewound here.
void step_tween_channel(float& output, TweenChannel& ch, double dt, bool wrap_angle) {
    if (!ch.active) return;
    if (ch.duration <= 0) {
        output = ch.to;
        ch.elapsed = ch.duration;
        ch.active = false;
        return;
    }
    ch.elapsed += dt;
    float t = std::clamp(float(ch.elapsed / ch.duration), 0.0f, 1.0f);
    float e = ch.easing ? std::clamp(ch.easing(t), 0.0f, 1.0f) : t;
    if (wrap_angle) {
        const float turn = 6.2831855f, half = 3.14159265f;
        // Brings the difference into -pi to pi: going from 3.0 to -3.0 gives -6, which becomes
        // about 0.283, so the output climbs to about 3.283.
        float delta = ch.to - ch.from;
        while (delta >= half) delta -= turn;
        while (delta < -half) delta += turn;
        output = ch.from + delta * e;
    } else {
        output = ch.from + (ch.to - ch.from) * e;
    }
    if (ch.elapsed >= ch.duration) {
        // Ends on the exact target, free of rounding; a wrapped angle may jump by a whole turn
        // here, which looks the same.
        output = ch.to;
        ch.elapsed = ch.duration;
        ch.active = false;
    }
}

void update_tween(Tween& tw) {
    if (!tw.clock_started) {
        tw.last_clock = game_time;
        tw.clock_started = true;
        return;
    }
    // If game_time goes back, say from 100 to 0, this step is zero and the tween carries on from
    // the new time.
    const double dt = std::max(game_time - tw.last_clock, 0.0);
    // Kept current even while nothing is active, so a tween activated after a pause in its use
    // does not jump by the idle time.
    tw.last_clock = game_time;
    if (tw.active) {
        if (tw.duration <= 0) {
            tw.position = tw.to;
            tw.elapsed = tw.duration;
            tw.active = false;
        } else {
            tw.elapsed += dt;
            float t = std::clamp(float(tw.elapsed / tw.duration), 0.0f, 1.0f);
            float e = tw.easing ? std::clamp(tw.easing(t), 0.0f, 1.0f) : t;
            tw.position = {tw.from.x + (tw.to.x - tw.from.x) * e, tw.from.y + (tw.to.y - tw.from.y) * e};
            if (tw.elapsed >= tw.duration) {
                tw.position = tw.to;
                tw.elapsed = tw.duration;
                tw.active = false;
            }
        }
    }
    // The channels run whether or not the position tween is active; only the second is treated as
    // an angle.
    step_tween_channel(tw.channel_values[0], tw.channels[0], dt, false);
    step_tween_channel(tw.channel_values[1], tw.channels[1], dt, true);
}
