// The battle's named visual effects: small spawners that fill an effect
// instance or emitter from a sprite animation looked up by name, place and
// colour it, attach motion and envelope callbacks, hand it to an effect list
// and, for some, play a sound. Nothing is added headless or in the hidden
// updates of fast simulation (the effect system refuses it there), but the
// random draws that go with a spawner are taken all the same, so silent runs
// draw alike. Also the result banners, the two centred battle texts and the
// tint a unit's status gives its sprite.
#pragma once
#include <cstdint>
#include <string>

#include "audio/sound_play.h"
#include "platform/math.h"
#include "render/draw_types.h"
#include "render/effects.h"

struct Unit;

// Effects of the spawners sit at this depth unless stated.
inline constexpr float effect_depth = 125;

void spawn_teleport_in_effect(EffectSystem& list, const Unit& unit, SoundGroup group, double pan, float scale);
// With the sound, one of three heal sounds picked by a draw of game_rng_state
// (taken even when nothing can play).
void spawn_heal_effect(Vec2 point, Colour colour, bool with_sound);
// A sprite stretched from a point beside the origin (the offset turned by
// angle - pi/2) to 8 px short of the target.
void spawn_line_effect(EffectSystem& list, Vec2 origin, float angle, Vec2 offset, const std::string& animation,
                       Vec2 target, Colour colour);
// Any animation scaled by size / reference size; sound id 0 plays nothing.
void spawn_named_effect(const std::string& animation, float reference_size, Vec2 point, float size, Colour colour,
                        int32_t sound_id);
void spawn_catapult_impact_effect(Vec2 point, float size, Colour colour, bool with_sound);
// The demon's implosion: seeking streaks, puffs, delayed blasts and a burst.
void spawn_implosion_effect(Vec2 point, float near_depth, float far_depth);
void spawn_implosion_streak(Vec3 point);
void spawn_implosion_puff(Vec3 point);
void spawn_catapult_impact(Vec3 point);
void spawn_snake_rune_effect(EffectSystem& list, Vec2 point, float depth, float duration);
// The victory or defeat banner with its stinger; sets the banner timers.
void spawn_result_banner(bool won, bool level_change_pending);

// Interface texts centred over the battle while their timers run.
void draw_warpath_start_text();
void draw_retrying_text();

// The average colour of a unit's slowing, rooting and rupture effects (while
// alive), poison and protection beam; white and false when none applies.
bool unit_status_tint(const Unit& unit, Colour& tint);

// Callbacks the spawners attach (the snake boss uses fade_pulse_envelope too).
bool update_streak_effect(EffectInstance& instance, float dt);
void implosion_streak_colour(EffectInstance& instance, EffectEmitter& emitter);
void setup_burst_streak(EffectInstance& instance, EffectEmitter& emitter);
bool grow_burst_streak(EffectInstance& instance, float dt);
void setup_implosion_puff(EffectInstance& instance, EffectEmitter& emitter);
bool spin_implosion_puff(EffectInstance& instance, float dt);
// Envelopes: t is the normalised age (0..1), life the instance's life.
float rune_fade_in(float t, float life);
float rune_fade_in_pulse(float t, float life);
float fade_pulse_envelope(float t, float life);
float banner_pop_in(float t, float life);
float banner_fade_out(float t, float life);
