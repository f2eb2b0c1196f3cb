/*
 * Advances one battle unit by one tick and paints the warg raider's flames and hooks. update_unit
 * counts the timers down first, then runs the steps for particular unit kinds, then the steps that
 * depend on state: rooted, frozen or still walking in. The helpers work directly on the unit and
 * reach others through game_state.battle_units by id, since a target may be gone by the next tick.
 * Many steps draw from the shared game_rng_state, so adding, dropping or reordering a draw changes
 * every later random result of the battle.
 */
#include "battle/units/unit_update.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_hooks.h"
#include "battle/bosses/golem_boss.h"
#include "battle/bosses/grub_boss.h"
#include "battle/bosses/skeleton_king_boss.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/combat/instant_strikes.h"
#include "battle/combat/projectiles.h"
#include "battle/combat/protection_beam.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/floating_texts.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "platform/random.h"
#include "render/camera.h"
#include "render/current_sprite.h"
#include "render/curved_arrow.h"

namespace {

double attribute(const Unit& unit, int32_t kind) { return unit.attributes[kind].value; }

// The throttle key is taken from variant 0 whichever variant plays, so all variants of an entry
// share one minimum interval. A key per variant would let two variants sound at nearly the same
// moment.
void play_battle_sound(const char* entry, int32_t variant, double volume, float x, double min_interval) {
    const int32_t key = sound_id_of(entry, 0) + 900000;
    play_sound_throttled(sound_id_of(entry, variant), key, sound_group_battlefield, volume, stereo_pan_for_x(x),
                         min_interval);
}

const Unit* find_unit(int64_t id) {
    const auto found = game_state.battle_units.find(id);
    return found != game_state.battle_units.end() ? &found->second : nullptr;
}
Unit* find_unit_mutable(int64_t id) {
    const auto found = game_state.battle_units.find(id);
    return found != game_state.battle_units.end() ? &found->second : nullptr;
}

StatusEffect hooked_slow() {
    StatusEffect effect;
    effect.code = effect_hooked_slow;
    effect.remaining = 4.5f;
    effect.modifiers.push_back(effect_modifier(attribute_battle_movement_speed, modifier_multiplier, 0.5));
    return effect;
}

void update_assassin_stealth(Unit& unit, double dt) {
    // on_enter_attack_range sets the timer to 1.5 s. The outer test needs a running timer, so the
    // reset and the hiding sound happen once, on the tick that brings it to 0 or below.
    if (unit.reveal_timer > 0) {
        unit.reveal_timer -= float(dt);
        if (unit.reveal_timer <= 0) {
            unit.attack_count = 0;
            play_battle_sound("stealth_hide", 0, 0.3, unit.x, 0.2);
        }
    }
    if (!unit.flank_pending && unit.alive_time > 10) unit.nearest_only = true;
}

void update_warg_raider(Unit& unit, double dt) {
    // Counted down ahead of the early return, so the flames also run out on a unit that is dying
    // or still entering. The floor at 0 matters to draw_flame_jets, which draws above 0.
    unit.flame_timer = std::max(unit.flame_timer - float(dt), 0.0f);
    if (!unit.alive || unit.dying || unit.entering) return;
    const double count = std::trunc(attribute(unit, attribute_hook_count));
    // Fractions are dropped, so a count of 2.9 gives two hooks, and the clamp keeps a negative or
    // huge attribute from becoming an enormous size. Resizing keeps the state of the hooks that
    // remain; when the count falls, the last ones are dropped.
    unit.hooks.resize(size_t(std::clamp(count, 0.0, 64.0)));
    unit.hook_cooldown -= float(dt);
    // A pick that finds no target changes nothing, so every later idle hook
    // would find none either: the walk over the units is not repeated.
    if (unit.hook_cooldown <= 0)
        for (UnitHook& hook : unit.hooks)
            if (hook.state == HookState::idle && !pick_hook_target(unit, hook)) break;
    update_unit_hooks(unit, dt);
}

// Works once per unit: the first time health is strictly below half of the health attribute, it is
// filled up again and a blast goes off. With an attribute of 200 it triggers at 99 but not at 100.
// Dying units are excluded, so this cannot bring one back.
void update_paladin_last_stand(Unit& unit) {
    const double health = attribute(unit, attribute_health);
    if (unit.kind != UnitOrTotem::unit || !unit.alive || unit.dying || unit.last_stand_used || !(unit.health < health * 0.5)) return;
    unit.health = health;
    unit.last_stand_used = true;
    area_blast(unit, {unit.x, unit.y}, 140.0f, 2.0f);
    spawn_heal_effect({unit.x, unit.y}, {1, 1, 1, 1}, false);
    spawn_catapult_impact_effect({unit.x, unit.y}, 140.0f, {1, 1, 1, 1}, false);
    game_rng_state = rng_step(game_rng_state);
    // The two lowest bits give 0 to 3, which must match both the number of sound variants and the
    // entries in volumes.
    const int32_t i = int32_t(game_rng_state & 3u);
    static constexpr double volumes[] = {0.5, 0.3, 0.4, 0.3};
    play_battle_sound("holy_burst", i, volumes[i], unit.x, 0.09);
}

void update_stumble(Unit& unit, double dt) {
    // The clock also runs while the unit is not stumbling, so once it has expired, the first "z"
    // appears on the very tick stumbling begins. After that they follow every 0.5 s.
    unit.stumble_clock -= float(dt);
    if (!unit_is_live(unit) || !unit.stumbling || unit.stumble_clock > 0) return;
    // The draw places the "z"; it is taken even when no text shows.
    const double r = game_random_unit();
    FloatingText z;
    z.kind = FloatingTextKind::text;
    z.text = "z";
    z.life = 0.6f;
    z.rise = 20;
    z.layer_mask = floating_text_battlefield;
    z.x = float(unit.x + 10 * r - 5);
    z.y = unit.y + 20;
    z.depth = 12;
    add_floating_text(z);
    unit.stumble_clock = 0.5f;
}

void update_rooted_gold(Unit& unit, double dt) {
    unit.gold_drop_timer -= float(dt);
    if (unit.gold_drop_timer > 0) return;
    game_rng_state = rng_step(game_rng_state);
    const int64_t lo = int64_t(attribute(unit, attribute_gold_drop_amount_min));
    const int64_t hi = int64_t(attribute(unit, attribute_gold_drop_amount_max));
    // Both ends are included: 20 to 40 is a span of 21 values, and the division by 10 below turns
    // the result into 2 to 4. The lower bound is used alone when the range is reversed, which also
    // avoids a modulo by zero or by a wrapped negative span.
    const int64_t n = lo <= hi ? lo + int64_t(game_rng_state % uint64_t(hi - lo + 1)) : lo;
    battle_hooks.spawn_coins_for_gold(std::max<int64_t>(n / 10, 1), unit.x, unit.y);
    // The wait is 0.5 s plus 0.4 s times the draw, so a draw of 0.5 gives 0.7 s. The timer stands
    // still while the unit is not rooted.
    unit.gold_drop_timer = float(0.5 + 0.4 * seeded_random_unit(game_rng_state));
}

// Pushes every other unit in the map away, whatever its side, with the same strength at any
// distance. A unit offset by (30, 40) is 50 away and gains a knockback of (3000, 4000). The death
// is handled after the loop, so the map is not changed while it is being walked.
void detonate_frozen_unit(Unit& unit) {
    start_camera_shake(game_state.ui.camera_shake, 0.4, 4.0, 10.0);
    for (auto& [id, other] : game_state.battle_units) {
        if (id == unit.id) continue;
        const double dx = other.x - unit.x, dy = other.y - unit.y;
        const double length = std::hypot(dx, dy);
        // A unit at exactly the same point has no direction to be pushed in, and dividing by its
        // length would give NaN.
        if (!(length > 0)) continue;
        other.knockback[0] += 5000.0 * dx / length;
        other.knockback[1] += 5000.0 * dy / length;
    }
    game_state.level_end_delay = 1.55f;
    unit.visible = false;
    handle_unit_death(unit, 0, 0, 0);
}

// Ends the walk-in that deploy_warband starts with a hidden, entering unit. Until the unit is more
// than 50 past its slot nothing happens; then it appears with its effect, and clearing the
// entering flag keeps this from running again.
void finish_entering(Unit& unit) {
    if (!(unit.x > level_slot_x(slot_level()) + 50)) return;
    unit.visible = true;
    spawn_teleport_in_effect(game_state.battle_effects, unit, sound_group_battlefield, stereo_pan_for_x(unit.x), 1.0f);
    unit.arrival_flash_timer = 0.4f;
    unit.entering = false;
}

}  // namespace

void update_unit(double dt, Unit& unit) {
    const UnitDefinition& definition = unit_definition(unit);
    const int32_t kind = definition.kind;

    unit.arrival_flash_timer -= float(dt);
    unit.rage_grow_timer -= float(dt);
    unit.stagger_timer -= float(dt);
    if (unit.alive) unit.alive_time += float(dt);
    unit.avoid_time -= float(dt);
    // Measures how long the current avoidance has lasted, and drops back to 0 as soon as
    // avoid_time has run out.
    unit.avoid_age = unit.avoid_time > 0 ? unit.avoid_age + float(dt) : 0.0f;

    if (kind == unit_kind_assassin && unit.alive) update_assassin_stealth(unit, dt);

    if (unit.forced_target_timer > 0) {
        unit.forced_target_timer -= float(dt);
        // Id 0 means no forced target, so the unit is free to choose again from the tick on which
        // the timer expires.
        if (unit.forced_target_timer <= 0) unit.forced_target_id = 0;
    }

    if (kind == unit_kind_grub && definition.own_behaviour) {
        unit.grub_idle_time += float(dt);
        update_grub_attacks(unit, dt);
        const Unit* target = find_unit(unit.target_id);
        // Without a live target the grub turns towards negative x, since the direction must not be
        // a zero vector.
        const b2Vec2 to_target = target && unit_is_live(*target) ? b2Vec2{target->x - unit.x, target->y - unit.y}
                                                                  : b2Vec2{-1, 0};
        pivot_grub(unit, to_target, dt);
    }

    if (kind == unit_kind_skeleton_king && definition.own_behaviour) {
        unit.king_idle_time += float(dt);
        // Held at its home point; a dt of 0 counts as one 60 Hz frame, as in
        // the movement step, so the velocity stays finite.
        const double step = usable_dt(dt);
        const b2Vec2 body = b2Body_GetPosition(unit.body) * pixels_per_metre;
        const b2Vec2 offset = b2Vec2{unit.home_x, unit.home_y} - body;
        // This is the speed that closes the whole gap in one step: 3 pixels at 1/60 s and 20
        // pixels per metre give 9 m/s. The cap limits it when the king has been thrown far from
        // home.
        b2Body_SetLinearVelocity(unit.body, cap_unit_velocity(offset * float(1.0 / step / pixels_per_metre)));
        if (b2Body_IsValid(unit.body)) {
            unit.x = body.x;
            unit.y = body.y;
            unit.angle = b2Rot_GetAngle(b2Body_GetRotation(unit.body));
        }
        update_skeleton_king(unit, dt);
    }

    update_golem(unit, dt);

    if (kind == unit_kind_warg_raider) update_warg_raider(unit, dt);
    if (kind == unit_kind_paladin) update_paladin_last_stand(unit);

    update_protection_beam(dt, unit);
    battle_hooks.update_unit_totem_triggers(unit, dt);
    update_stumble(unit, dt);
    update_frost_hits(unit, dt);

    const bool has_rooting = has_removal_key(unit, removal_key_rooting);
    // Rooting freezes the phase and the hit reaction, so both resume where they stopped once the
    // removal key is gone.
    if (!has_rooting) {
        unit.random_phase += float(dt);
        unit.hit_reaction_timer -= float(dt);
    }
    if (unit.alive && has_rooting) update_rooted_gold(unit, dt);

    if (unit.frozen) {
        unit.detonation_timer -= float(dt);
        if (unit.detonation_timer <= 0 && unit.alive) detonate_frozen_unit(unit);
    }

    if (unit.entering && !unit.dying) finish_entering(unit);
}

void on_enter_attack_range(Unit& unit) {
    if (unit.reveal_timer <= 0 && unit.alive && unit_definition(unit).kind == unit_kind_assassin) {
        game_rng_state = rng_step(game_rng_state);
        const int32_t b = int32_t(game_rng_state & 1u);
        play_battle_sound("stealth_reveal", b, b == 0 ? 0.2 : 0.4, unit.x, 0.2);
    }
    // Every call restarts the full 1.5 s, for any kind of unit. It has to come after the test
    // above, which uses the old value to tell a hidden assassin from one already revealed.
    unit.reveal_timer = 1.5f;
}

// A hook goes from idle to extending to retracting and back to idle, moving 600 pixels per second,
// or 10 per tick at 60 Hz. A target that no longer exists sends its hook straight back to idle.
// The cooldown belongs to the unit, so each hook that finishes restarts it for all of them.
void update_unit_hooks(Unit& unit, double dt) {
    const float step = float(600.0 * dt);
    for (UnitHook& hook : unit.hooks) {
        if (hook.state == HookState::idle) continue;
        Unit* target = find_unit_mutable(hook.target_id);
        bool reset = target == nullptr;
        if (target && hook.state == HookState::extending) {
            hook.length += step;
            const b2Vec2 to_hooker = {unit.x - target->x, unit.y - target->y};
            const float distance = std::hypot(to_hooker.x, to_hooker.y);
            // The reach is tested before the catch, so a hook that passes its maximum length on
            // this tick misses even if the target lies within it.
            if (hook.length > hook.max_length) {
                hook.state = HookState::retracting;
            } else if (distance < hook.length) {
                // Caught: the target is reeled in to a point beyond the hooker,
                // passing through everything on the way.
                hook.state = HookState::retracting;
                const b2Vec2 along = distance > 0 ? to_hooker * (1.0f / distance) : b2Vec2{0, 0};
                target->hooked = true;
                // With the hooker at x 100 and the target at x 400, the direction is -1, so the
                // point lies at x 0, on the far side of the hooker, and hook_distance is 400.
                target->hook_point[0] = unit.x + 100.0f * along.x;
                target->hook_point[1] = unit.y + 100.0f * along.y;
                target->hook_distance = std::hypot(target->hook_point[0] - target->x, target->hook_point[1] - target->y);
                set_body_collision_filter(target->body, collision_none);
                add_status_effect(*target, hooked_slow());
            }
        } else if (target && hook.state == HookState::retracting) {
            hook.length -= step;
            reset = hook.length < 0;
        }
        if (reset) {
            hook.state = HookState::idle;
            unit.hook_cooldown = float(attribute(unit, attribute_hook_cooldown));
        }
    }
}

void draw_flame_jets(const Unit& unit, float scale, float opacity) {
    if (!unit.alive || unit.dying || !(unit.flame_timer > 0)) return;
    const UnitDefinition& definition = unit_definition(unit);
    const auto& animations = game_content.sprite_atlas.sprite_animations;
    const auto found = animations.find(definition.flame_effect);
    if (found == animations.end() || found->second.width == 0) return;
    const SpriteAnimation& flame = found->second;
    const float length = definition.flame_length * float(attribute(unit, attribute_area_attack_size_multiplier));
    const float stretch = length / float(flame.width);
    // The timer counts down while the animation runs forwards: with a loop of 800 ms and 0.5 s
    // left, the frame at 0.3 s is shown.
    const double time = flame.loop_length * 0.001 - unit.flame_timer;
    static constexpr float offsets[2][2] = {{12, 16}, {14, -18}};
    for (const auto& offset : offsets) {
        // Half the length is added so that the position is the middle of the jet, which therefore
        // begins at the offset. The scale moves the two offsets but does not change the jet's
        // size.
        const b2Vec2 local = {offset[0] * scale + length * 0.5f, offset[1] * scale};
        const float c = std::cos(unit.angle), s = std::sin(unit.angle);
        reset_current_sprite();
        set_sprite_frame(flame, frame_index_at_time(flame, time, true), true);
        scale_sprite(stretch, stretch);
        current_sprite.position = {unit.x + c * local.x - s * local.y, unit.y + s * local.x + c * local.y, 125};
        current_sprite.rotation = unit.angle;
        current_sprite.colour = {1, 1, 1, opacity};
        draw_sprite();
    }
}

void draw_unit_hooks(const Unit& unit) {
    if (!unit.alive || unit.dying) return;
    const auto& animations = game_content.sprite_atlas.sprite_animations;
    auto sprite = [&](const char* name) {
        const auto found = animations.find(name);
        return found != animations.end() ? found->second : SpriteAnimation{};
    };
    // Looked up once: the atlas does not change while the program runs.
    static const SpriteAnimation connector = sprite("arrow-connector");
    static const SpriteAnimation chain = sprite("arrow-chain");
    static const SpriteAnimation head = sprite("arrow-head");
    for (const UnitHook& hook : unit.hooks) {
        if (hook.state == HookState::idle) continue;
        const Unit* target = find_unit(hook.target_id);
        if (!target) continue;
        const float dx = target->x - unit.x, dy = target->y - unit.y;
        const float distance = std::hypot(dx, dy);
        // The tip lies hook.length along the line to where the target is now. With the target at
        // (300, 400) from the unit and a length of 250, the tip is at (150, 200), so the chain
        // swings along with a moving target.
        const Vec2 end = distance > 0 ? Vec2{unit.x + dx / distance * hook.length, unit.y + dy / distance * hook.length}
                                      : Vec2{unit.x, unit.y};
        draw_curved_arrow(connector, chain, head, {unit.x, unit.y, 125}, end, 12, 0, 0.6f);
    }
}
