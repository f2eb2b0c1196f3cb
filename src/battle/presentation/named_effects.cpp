/*
 * Builds effect instances from an animation name and a position, then either spawns them directly
 * or wraps them in an emitter when they need a delay, a count or a setup callback. The callbacks
 * and easing functions in the second half are handed over as pointers and shape those instances
 * while they live. The implosion's parts share one clock of 5.75 s, set separately in several
 * functions. The banner and status texts depend on countdown timers in game_state, two of which
 * spawn_result_banner sets.
 */
#include "battle/presentation/named_effects.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "render/fonts.h"
#include "state/game_state.h"

namespace {

constexpr float pi = 3.14159265358979f;

// Draws from effects_random_state and not from game_rng_state, so the number of particles spawned
// does not shift the game's own random sequence.
float effect_unit() { return float(rng_next_unit(effects_random_state)); }

// sqrt of a quantity that rounding may push just below 0.
float root(float v) { return std::sqrt(std::max(v, 0.0f)); }

// Fields other than the animation and position keep the values of init_effect_instance, so callers
// set just what differs.
EffectInstance instance_of(const std::string& animation, Vec3 position) {
    EffectInstance instance = init_effect_instance();
    instance.animation = sprite_animation_named(animation);
    instance.position = position;
    return instance;
}

// An emitter releasing `count` copies of its template.
EffectEmitter emitter_of(const EffectInstance& instance, int32_t count) {
    // Callers finish the instance before passing it in, as the emitter takes its template as it
    // stands here.
    EffectEmitter emitter = init_effect_emitter();
    emitter.instance = instance;
    emitter.max_count = count;
    return emitter;
}

void play_at(int32_t sound_id, float x) {
    // Id 0 stands for no sound, which lets callers pass it on without a test.
    if (sound_id != 0) play_sound(sound_id, sound_group_battlefield, 1.0, stereo_pan_for_x(x));
}

}  // namespace

// The list, sound group and pan come from the caller, so the effect is not tied to the battle's
// own list or view. Units get a shift of 7 px to the right, totems none.
void spawn_teleport_in_effect(EffectSystem& list, const Unit& unit, SoundGroup group, double pan, float scale) {
    EffectInstance instance =
        instance_of("vfx-teleport-in-action", {unit.x + (unit.kind == UnitOrTotem::unit ? 7.0f : 0.0f), unit.y, effect_depth});
    instance.scale_curve.base.value = {scale, scale};
    spawn_effect_instance(list, instance);
    play_sound_throttled(sound_id_of("teleport", 0), 554684, group, 1.0, pan, 0.1);
}

void spawn_heal_effect(Vec2 point, Colour colour, bool with_sound) {
    EffectInstance instance = instance_of("vfx-heal-action", {point.x, point.y, effect_depth});
    instance.colour.base.value = colour;
    spawn_effect_instance(game_state.battle_effects, instance);
    // Returning here skips the draw below, so with_sound changes the game's random sequence. Runs
    // meant to match must pass the same value.
    if (!with_sound) return;
    // The pick is drawn even when no sound can play, so silent runs draw alike.
    game_rng_state = rng_step(game_rng_state);
    play_at(sound_id_of("healing_wave", int32_t(game_rng_state % 3)), point.x);
}

void spawn_line_effect(EffectSystem& list, Vec2 origin, float angle, Vec2 offset, const std::string& animation,
                       Vec2 target, Colour colour) {
    const float s = std::sin(angle), c = std::cos(angle);
    // Turns the offset into the direction of the angle: offset.y runs forward and offset.x to the
    // right. At angle 0 an offset of (3, 10) starts the line at origin + (10, -3).
    const Vec2 start{origin.x + s * offset.x + c * offset.y, origin.y + s * offset.y - c * offset.x};
    Vec2 end = target;
    const float dx = target.x - start.x, dy = target.y - start.y, length = std::hypot(dx, dy);
    // With the start exactly on the target there is no direction to shorten along; the line then
    // has length 0 and angle 0.
    if (length > 0) {
        // 8 px short of the target; a target nearer than that puts the end
        // behind the start, so the sprite points away.
        end.x -= dx / length * 8;
        end.y -= dy / length * 8;
    }
    // The sprite sits at the middle of the line and is stretched to its length. From (0, 0) to a
    // target at (108, 0) the end is (100, 0), the centre (50, 0) and the length 100.
    EffectInstance instance = instance_of(animation, {(start.x + end.x) / 2, (start.y + end.y) / 2, effect_depth});
    instance.rotation_curve.base.value = std::atan2(end.y - start.y, end.x - start.x);
    instance.stretch_length = std::hypot(end.x - start.x, end.y - start.y);
    instance.colour.base.value = colour;
    spawn_effect_instance(list, instance);
}

void spawn_named_effect(const std::string& animation, float reference_size, Vec2 point, float size, Colour colour,
                        int32_t sound_id) {
    EffectInstance instance = instance_of(animation, {point.x, point.y, effect_depth});
    // The reference is the size at which the sprite is drawn unscaled: size 90 against 60 gives
    // 1.5. A reference of 0 means no scaling.
    const float scale = reference_size != 0 ? size / reference_size : 1.0f;
    instance.scale_curve.base.value = {scale, scale};
    instance.colour.base.value = colour;
    spawn_effect_instance(game_state.battle_effects, instance);
    play_at(sound_id, point.x);
}

void spawn_catapult_impact_effect(Vec2 point, float size, Colour colour, bool with_sound) {
    spawn_named_effect("vfx-catapult-impact-action", 60, point, size, colour,
                       with_sound ? sound_id_of("knockback", 0) : 0);
}

void spawn_implosion_effect(Vec2 point, float near_depth, float far_depth) {
    ArrivalSequence& arrival = game_state.arrival;
    // The earlier sound is stopped before its handle is overwritten, since afterwards nothing here
    // could reach it. The new handle is kept in the arrival state for the same reason.
    arrival.implosion_sound = stop_sound_instance(arrival.implosion_sound);
    arrival.implosion_sound =
        play_sound_instance(sound_id_of("boss_death", 0), false, sound_group_battlefield, 1.0, stereo_pan_for_x(point.x));

    // Streaks drawn in from a disc of 400 px onto the point.
    EffectInstance streak = instance_of("vfx-implosion-streak", {point.x, point.y, far_depth});
    // Equals the start delay of the burst and the blasts; changing one without the others pulls
    // the build-up and the explosion apart.
    streak.lifetime = 5.75;
    streak.seeking = true;
    streak.seek_target = {point.x, point.y, far_depth};
    streak.seek_acceleration = 150;
    streak.update_function = update_streak_effect;
    EffectEmitter streaks = emitter_of(streak, 700);
    streaks.spawn_area_kind = SpawnArea::ellipse;
    streaks.spawn_area[0] = -400, streaks.spawn_area[1] = -400, streaks.spawn_area[2] = 400, streaks.spawn_area[3] = 400;
    // 700 releases at this spacing take about 3.5 s, so the stream of new streaks ends well before
    // the blast.
    streaks.interval = 0.005;
    streaks.on_spawn = implosion_streak_colour;
    add_effect_emitter(game_state.battle_effects, streaks);

    // The build-up lies at the far depth, the blast and its burst at the near one.
    spawn_implosion_puff({point.x, point.y, far_depth});
    spawn_catapult_impact({point.x, point.y, near_depth});
    spawn_implosion_streak({point.x, point.y, near_depth});
}

void spawn_implosion_streak(Vec3 point) {
    EffectInstance streak = instance_of("vfx-implosion-streak", point);
    streak.lifetime = 1;
    streak.update_function = grow_burst_streak;
    EffectEmitter burst = emitter_of(streak, 100);
    // Waits out the build-up, then throws its streaks outward from the point.
    burst.start_delay.base.value = 5.75f;
    burst.on_spawn = setup_burst_streak;
    add_effect_emitter(game_state.battle_effects, burst);
}

void spawn_implosion_puff(Vec3 point) {
    EffectInstance puff = instance_of("vfx-implosion-puff", point);
    puff.lifetime = 5.75;
    // The puffs go from yellow to white while they grow from nothing to half size.
    puff.colour.keys = {ColourKey{{1, 1, 0, 1}, false, {}, {}}, ColourKey{{1, 1, 1, 1}, false, {}, {}}};
    puff.scale_curve.keys = {Vec2Key{{0, 0}, false, {}, {}}, Vec2Key{{0.5f, 0.5f}, false, {}, {}}};
    puff.update_function = spin_implosion_puff;
    EffectEmitter puffs = emitter_of(puff, 20);
    puffs.on_spawn = setup_implosion_puff;
    add_effect_emitter(game_state.battle_effects, puffs);
}

void spawn_catapult_impact(Vec3 point) {
    // Three copies of the blast at half, full and double size lie over each other. Each goes
    // through an emitter of one because the start delay is set on the emitter.
    for (float scale : {0.5f, 1.0f, 2.0f}) {
        EffectInstance blast = instance_of("vfx-catapult-impact-action", point);
        blast.colour.base.value = {2, 2, 2, 2};  // drawn clamped to white
        blast.scale_curve.base.value = {scale, scale};
        EffectEmitter emitter = emitter_of(blast, 1);
        emitter.start_delay.base.value = 5.75f;
        add_effect_emitter(game_state.battle_effects, emitter);
    }
}

void spawn_snake_rune_effect(EffectSystem& list, Vec2 point, float depth, float duration) {
    // Negative durations count as 0, so the rune lives at least 0.25 s, just enough for its
    // fade-in to finish.
    const float life = std::max(duration, 0.0f) + 0.25f;
    struct Layer {
        const char* animation;
        float depth_offset, turn;
        EffectEasing alpha;
    };
    // The inner ring turns the other way from the two outer ones.
    const Layer layers[] = {{"vfx-snake-rune-inner", -0.001f, pi, rune_fade_in},
                            {"vfx-snake-rune-outer-background", -0.002f, -pi, rune_fade_in},
                            {"vfx-snake-rune-outer-foreground", -0.003f, -pi, rune_fade_in_pulse}};
    for (const Layer& layer : layers) {
        EffectInstance rune = instance_of(layer.animation, {point.x, point.y, depth + layer.depth_offset});
        rune.lifetime = life;
        rune.alpha_curve.easing = layer.alpha;
        // The end angle grows with the life, so the average speed is half a turn per second for
        // any duration.
        rune.rotation_curve.keys = {ScalarKey{0, false, 0, 0}, ScalarKey{layer.turn * life, false, 0, 0}};
        add_effect_emitter(list, emitter_of(rune, 1));
    }
}

void spawn_result_banner(bool won, bool level_change_pending) {
    GameState& g = game_state;
    play_sound(sound_id_of(won ? "victory_stinger" : "defeat_stinger", 0), sound_group_battlefield, 1.0, 0.0);
    // Size and height are multiplied by the zoom because the view spans more world pixels when
    // zoomed; the banner so keeps its size and place on screen.
    float scale = g.zoom;
    double life = 1.5;
    if (won) {
        scale = g.zoom * 1.4f;
        life = level_change_pending ? 3.0 : 2.0;
        // The timer matches the 2 s life of this banner. With a level change pending it is left
        // untouched.
        if (!level_change_pending) g.banner_timer = 2;
    } else {
        // Matches the banner's 1.5 s life and also drives draw_retrying_text.
        g.retry_banner_timer = 1.5f;
    }
    const TiledMap& map = current_terrain_map();
    const float y = float(map.height * map.tileheight) / 2 + 58 * g.zoom;
    EffectInstance banner = instance_of(won ? "banner-victory-action" : "banner-defeat-action",
                                        {float(battlefield_origin(false).x), y, effect_depth});
    banner.lifetime = life;
    banner.scale_curve.base.value = {scale, scale};
    banner.scale_curve.easing = banner_pop_in;
    banner.alpha_curve.easing = banner_fade_out;
    // The victory banner holds its last frame; the defeat banner loops.
    banner.loop_animation = !won;
    add_effect_emitter(g.battle_effects, emitter_of(banner, 1));
}

void draw_warpath_start_text() {
    const float t = game_state.warpath_banner_timer;
    if (!(t > 0)) return;
    float a = 1;
    // The timer runs down from 2: opacity is 0 at 2, 0.87 at 1.9 and 1 at 1.8. Above 2 the root's
    // clamp keeps it at 0. The last 0.2 s fade out along the opposite curve.
    if (t > 1.8f) a = root(1 - std::pow((2 - t) / 0.2f - 1, 2.0f));
    else if (t < 0.2f) a = 1 - root(1 - std::pow(t / 0.2f, 2.0f));
    const std::string text = translate("warpath-start");
    draw_plain_text({2, 28, 12}, 52, {16 / 255.0f, 0, 0, 0.65f * a}, text,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
    draw_plain_text({0, 30, 12}, 52, {219 / 255.0f, 71 / 255.0f, 26 / 255.0f, a}, text,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
}

void draw_retrying_text() {
    const float t = game_state.retry_banner_timer;
    // Nothing shows until 1.1 s are left, so after a defeat sets 1.5 s the text waits 0.4 s.
    if (!(t > 0) || t >= 1.1f) return;
    const float a = t < 0.15f ? 1 - root(1 - std::pow(t / 0.15f, 2.0f)) : 1.0f;
    const std::string text = translate("retrying");
    draw_plain_text({1, 9, 12}, 14, {16 / 255.0f, 0, 0, 0.46f * a}, text, {.centred = true, .slot = font_slot_italic});
    draw_plain_text({0, 10, 12}, 14, {1, 1, 1, a}, text, {.centred = true, .slot = font_slot_italic});
}

bool unit_status_tint(const Unit& unit, Colour& tint) {
    float r = 0, g = 0, b = 0;
    int32_t count = 0;
    auto add = [&](float red, float green, float blue) {
        r += red, g += green, b += blue;
        ++count;
    };
    // The effects in the list tint living units only, while poison and the beam tint whatever the
    // alive flag says.
    if (unit.alive) {
        // Slowing, rooting and rupture, each colour at most once.
        static constexpr struct {
            uint32_t key;
            float r, g, b;
        } keyed[] = {{1, 102, 209, 242}, {2, 240, 215, 103}, {4, 186, 103, 255}};
        for (const auto& k : keyed)
            for (const StatusEffect& effect : unit.status_effects)
                if (effect.removal_keys & k.key) {
                    // Leaving the inner loop keeps several effects with the same key from weighing
                    // double in the average. One effect carrying several keys still adds a colour
                    // for each.
                    add(k.r, k.g, k.b);
                    break;
                }
    }
    if (unit.poison_stacks > 0) add(175, 249, 178);
    if (unit.beam_protected) add(255, 0, 0);
    if (count == 0) {
        tint = {1, 1, 1, 1};
        return false;
    }
    // The plain average of the colours found: slowing and poison together give red (102 + 175) /
    // 510, about 0.54. The count is above 0 here.
    tint = {r / (255.0f * count), g / (255.0f * count), b / (255.0f * count), 1};
    return true;
}

bool update_streak_effect(EffectInstance& instance, float) {
    const float moved = std::hypot(instance.last_step.x, instance.last_step.y);
    // The streak lengthens with the distance of its last step, about 0.67 of scale per pixel, so
    // faster streaks look longer.
    instance.scale_curve.base.value = {3.5f * 0.1923077f * moved, 0.8333333f};
    // A streak that did not move keeps its former angle, as a zero step has no direction.
    if (moved > 0) instance.angle = std::atan2(instance.last_step.y, instance.last_step.x);
    const float w = float(instance.animation.width);
    const float d = std::hypot(instance.seek_target.x - instance.position.x, instance.seek_target.y - instance.position.y);
    const float half_drawn = instance.scale_curve.base.value.x * 0.5f * w;
    // Cut off as it reaches the point.
    if (d < half_drawn && half_drawn > 0) instance.stretch_length = d / half_drawn * w;
    return false;
}

void implosion_streak_colour(EffectInstance& instance, EffectEmitter& emitter) {
    const float u1 = effect_unit();
    // White and orange-to-yellow streaks alternate by the emitter's count. The coloured ones take
    // a second random number, so the two cases advance the random state differently.
    if (emitter.spawned_count % 2 != 0) {
        instance.colour.base.value = {1, 1, 1, 0.2f + 0.8f * u1};
    } else {
        const float u2 = effect_unit();
        instance.colour.base.value = {1, 0.5f + 0.5f * u2, 0, 0.2f + 0.8f * u1};
    }
}

void setup_burst_streak(EffectInstance& instance, EffectEmitter&) {
    const float u = effect_unit();
    instance.colour.base.value = {1, 1, 1, 0.1f + 0.6f * u};
    const float q = 2 * pi * effect_unit();
    instance.acceleration_curve.base.value = {1000 * std::sin(q), 1000 * std::cos(q)};
    // The angle follows the acceleration, whose x is the sine and y the cosine, so each streak
    // points the way it flies.
    instance.angle = std::atan2(std::cos(q), std::sin(q));
}

bool grow_burst_streak(EffectInstance& instance, float) {
    // The length starts at 0 and reaches 40 at the end of the 1 s life; the thickness stays 2.
    instance.scale_curve.base.value = {float(instance.age) * 40, 2};
    return false;
}

void setup_implosion_puff(EffectInstance& instance, EffectEmitter&) {
    const float u1 = effect_unit(), u2 = effect_unit();
    // Each puff drifts its own way, with an acceleration between -4 and 4 on either axis.
    instance.acceleration_curve.base.value = {(2 * u2 - 1) * 4, (2 * u1 - 1) * 4};
}

bool spin_implosion_puff(EffectInstance& instance, float dt) {
    instance.angle += 10 * dt;
    return false;
}

float rune_fade_in(float t, float life) {
    // t is the share of the life that has passed, so s is the age in seconds and the fade takes
    // 0.25 s however long the rune lasts. At 0.125 s the opacity is 0.87.
    const float s = t * life;
    return s < 0.25f ? root(1 - std::pow(4 * s - 1, 2.0f)) : 1.0f;
}

float rune_fade_in_pulse(float t, float life) {
    const float s = t * life;
    // The factor swings between 0.5 and 1 once every 3 s and starts at its low point, together
    // with the fade-in.
    return rune_fade_in(t, life) * (0.75f + 0.25f * std::sin(2 * pi * s / 3 - pi / 2));
}

float fade_pulse_envelope(float t, float life) {
    const float s = t * life;
    // Lives under 0.5 s split the fades in half so they do not overlap: a life of 0.3 s fades in
    // for 0.15 s and out for 0.15 s. A life of 0 or less gives 0 and avoids dividing by it.
    const float m = std::min(0.25f, life / 2);
    float fade = 1;
    if (m <= 0) fade = 0;
    else if (s < m) fade = root(1 - std::pow(s / m - 1, 2.0f));
    else if (s > life - m) fade = root(1 - std::pow((life - s) / m - 1, 2.0f));
    return fade * (0.75f + 0.25f * std::sin(2 * pi * s / 1.5f - pi / 2));
}

float banner_pop_in(float t, float life) {
    const float s = t * life;
    // Grows slowly, then fast: 0.13 of the size at 0.15 s and full size at 0.3 s.
    return s < 0.3f ? 1 - root(1 - std::pow(s / 0.3f, 2.0f)) : 1.0f;
}

float banner_fade_out(float t, float life) {
    const float s = t * life;
    // Full opacity until the last 0.15 s, then a drop that is steep at first and reaches 0 at the
    // end of the life.
    return s > life - 0.15f ? 1 - root(1 - std::pow((life - s) / 0.15f, 2.0f)) : 1.0f;
}
