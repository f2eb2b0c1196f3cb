// Visual effects and interface tweens. An EffectInstance is a copy of a named
// sprite animation that moves, turns, scales and changes colour over its
// lifetime by curves; an EffectEmitter spawns copies of its template over
// time. Effect systems are advanced once per presentation update and drawn
// through the sprite batch. Random ranges are resolved once, at spawn, from
// effects_random_state, so the per-frame work is interpolation only.
// Nothing is spawned in headless runs or in the hidden updates of fast
// simulation. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/sprite_atlas.h"

using EffectEasing = float (*)(float progress, float lifetime);

struct ScalarKey {
    float value = 0;
    bool random = false;
    float min = 0, max = 0;
};
struct Vec2Key {
    Vec2 value;
    bool random = false;
    Vec2 min, max;
};
struct ColourKey {
    Colour value;
    bool random = false;
    Colour min, max;
};
struct ScalarCurve {
    ScalarKey base;
    std::vector<ScalarKey> keys;
    EffectEasing easing = nullptr;
};
struct Vec2Curve {
    Vec2Key base;
    std::vector<Vec2Key> keys;
    EffectEasing easing = nullptr;
};
struct ColourCurve {
    ColourKey base;
    std::vector<ColourKey> keys;
    EffectEasing easing = nullptr;
};

struct EffectInstance;
struct EffectEmitter;
// Called after each update; true removes the instance.
using EffectUpdateFunction = bool (*)(EffectInstance& instance, float dt);
using EffectSpawnFunction = void (*)(EffectInstance& instance, EffectEmitter& emitter);

struct EffectInstance {
    SpriteAnimation animation;
    double age = 0;
    double lifetime = 0;  // <= 0 at spawn: the animation's loop length
    bool loop_animation = true;
    Vec3 position;
    Vec2 last_step;
    float angle = 0;
    float stretch_length = 0;
    ColourCurve colour{{{1, 1, 1, 1}, false, {}, {}}, {}, nullptr};
    ScalarCurve alpha_curve{{1, false, 0, 0}, {}, nullptr};
    Vec2Curve scale_curve{{{1, 1}, false, {}, {}}, {}, nullptr};
    ScalarCurve rotation_curve;
    Vec2Curve acceleration_curve;
    Vec2Curve velocity_curve;
    Vec3 accumulated_velocity;
    Vec3 seek_velocity;
    bool seeking = false;
    Vec3 seek_target;
    float seek_acceleration = 0;
    EffectUpdateFunction update_function = nullptr;
    uint64_t user_value = 0;
};

// Where an emitter places its particles: at its point, or anywhere in a
// rectangle or an ellipse about it.
enum class SpawnArea : int32_t { none = 0, rectangle = 1, ellipse = 2 };

struct EffectEmitter {
    EffectInstance instance;  // the template
    ScalarCurve start_delay;
    SpawnArea spawn_area_kind = SpawnArea::none;
    float spawn_area[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 offsets, corners in any order
    int32_t max_count = 1;  // 0 = no limit
    double interval = 0;
    EffectSpawnFunction on_spawn = nullptr;
    uint64_t user_value = 0;
    double instance_lifetime = 0;
    int32_t spawned_count = 0;
    double interval_clock = 0;
    double delay_remaining = 0;
    bool burst = false;
    bool started = false;
};

struct EffectSystem {
    std::vector<EffectEmitter> emitters;
    std::vector<EffectInstance> instances;
};

EffectInstance init_effect_instance();
void destroy_effect_instance(EffectInstance& instance);
EffectEmitter init_effect_emitter();

float evaluate_curve(const ScalarCurve& curve, float progress, float lifetime);
Vec2 evaluate_curve(const Vec2Curve& curve, float progress, float lifetime);
Colour evaluate_curve(const ColourCurve& curve, float progress, float lifetime);

void spawn_effect_instance(EffectSystem& system, const EffectInstance& instance);
void add_effect_emitter(EffectSystem& system, const EffectEmitter& emitter);
void update_effects(EffectSystem& system, double dt);
void draw_effects(const EffectSystem& system, Vec3 origin, float extra_rotation);
void clear_effects(EffectSystem& system);

using TweenEasing = float (*)(float progress);

struct TweenChannel {
    float from = 0, to = 0;
    double duration = 0, elapsed = 0;
    TweenEasing easing = nullptr;
    bool active = false;
};

struct Tween {
    Vec2 position;
    float channel_values[2] = {0, 0};
    Vec2 from, to;
    double duration = 0, elapsed = 0;
    TweenEasing easing = nullptr;
    bool active = false;
    TweenChannel channels[2];
    double last_clock = 0;
    bool clock_started = false;
};

// Advances by the game time passed since the last call (the first call only
// starts the clock).
void update_tween(Tween& tween);
// Wrapped channels turn the short way round between angles in radians.
void step_tween_channel(float& output, TweenChannel& channel, double dt, bool wrap_angle);
