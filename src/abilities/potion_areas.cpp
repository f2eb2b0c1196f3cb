/*
 * Ages each potion pool, pulses it on the units inside while it lasts, and removes it once its end
 * animation has had time to play. A pulse picks a collision mask by the pool's kind, and the
 * circle query hands each unit found to the visitor, which applies the heal or the timed status
 * effect. Drawing derives its animation phase from the same age and duration that the update uses,
 * so the two must agree on when a pool ends.
 */
#include "abilities/potion_areas.h"

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "platform/random.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr float pulse_interval = 0.5f;  // s
constexpr float potion_depth = 180;

// Loop lengths are in milliseconds: 800 gives 0.8 s.
double seconds_of(const SpriteAnimation& animation) { return animation.loop_length * 0.001; }

StatusEffect potion_effect(uint32_t code, float seconds, uint32_t removal_keys) {
    StatusEffect effect;
    effect.code = code;
    effect.remaining = seconds;
    effect.removal_keys = removal_keys;
    return effect;
}

// Adapts the typed pulse to the query's callback form. The pointer must be the PotionArea that
// pulse passes in.
bool pulse_visitor(Unit& unit, void* pool) {
    return apply_potion_pulse(unit, static_cast<const PotionArea*>(pool));
}

void pulse(const PotionArea& pool) {
    if (pool.kind == potion_heal)
        play_sound(sound_id_of("witchdoctor_heal", 0), sound_group_battlefield, 1.0, stereo_pan_for_x(pool.x));
    // Allies that walk for heal and haste, enemies that walk for slow and
    // Midas; flying units are never touched. Without a battle world nothing
    // is reached.
    const uint64_t mask =
        pool.kind == potion_heal || pool.kind == potion_haste ? collision_player_ground : collision_enemy_ground;
    // The query takes a plain void pointer, hence the const cast; the visitor restores the const
    // and the pool is not changed.
    query_units_in_circle(pool.x, pool.y, pool.radius, mask, pulse_visitor, const_cast<PotionArea*>(&pool));
}

}  // namespace

bool apply_potion_pulse(Unit& unit, const PotionArea* pool) {
    if (!pool) return false;
    switch (pool->kind) {
        case potion_heal:
            heal_unit(unit, pool->amount, pool->source_card_id, true);
            break;
        case potion_haste: {
            // Three seconds spans several half-second pulses, so the haste does not run out
            // between them and lasts up to 3 s after a unit leaves the pool.
            StatusEffect haste = potion_effect(effect_potion_speed, 3.0f, no_removal_keys);
            haste.modifiers = {effect_modifier(attribute_attack_speed, modifier_multiplier, pool->value)};
            add_status_effect(unit, haste);
            break;
        }
        case potion_slow: {
            // Carries the slowing removal key, as the blizzard's chill does, while haste carries
            // none.
            StatusEffect slow = potion_effect(effect_potion_slow, 3.0f, removal_key_slowing);
            slow.modifiers = {effect_modifier(attribute_battle_movement_speed, modifier_multiplier, pool->value),
                              effect_modifier(attribute_attack_speed, modifier_multiplier, pool->value)};
            add_status_effect(unit, slow);
            break;
        }
        case potion_midas: {
            // The draw is taken for every unit reached, bosses included.
            const double u = game_random_unit();
            // A draw of 0.35 passes and 0.41 fails. A failed unit is drawn for again at the next
            // pulse if it is still in the pool.
            if (u > double(0.4f) || (unit_tags(unit) & unit_tag_boss)) break;
            StatusEffect statue = potion_effect(effect_potion_root, 5.0f, removal_key_rooting);
            // Multiplying by 0 stops both movement and attacks. Both ends of the gold range are
            // doubled, so a drop of 3 to 5 becomes 6 to 10.
            statue.modifiers = {effect_modifier(attribute_battle_movement_speed, modifier_multiplier, 0),
                                effect_modifier(attribute_attack_speed, modifier_multiplier, 0),
                                effect_modifier(attribute_gold_drop_amount_min, modifier_multiplier, 2),
                                effect_modifier(attribute_gold_drop_amount_max, modifier_multiplier, 2)};
            // A heavy body: the statue is not pushed about.
            statue.density_override = 1;
            statue.density = 100;
            add_status_effect(unit, statue);
            break;
        }
        default:
            break;
    }
    // Reached for a failed Midas draw and an unknown kind as well, so true does not mean that the
    // unit was changed.
    return true;
}

void update_potions(double dt) {
    std::vector<PotionArea>& pools = game_state.potion_areas;
    const double end_seconds = seconds_of(find_battle_animation("vfx-potion-impact-end"));
    for (size_t i = 0; i < pools.size();) {
        // A reference into the vector, used again after the pulse: nothing called from there may
        // add or remove pools.
        PotionArea& pool = pools[i];
        pool.age += float(dt);
        pool.pulse_timer += float(dt);
        // The age has already advanced, so no pulse comes on the tick that reaches the duration.
        if (pool.duration > pool.age && pool.pulse_timer > pulse_interval) {
            // Set to 0, not reduced: after the first pulse the next comes at
            // the first tick past half a second.
            pool.pulse_timer = 0;
            pulse(pool);
        }
        // With a duration of 6 s and an end animation of 0.8 s, the pool goes once its age passes
        // 6.8. The last pool fills the gap and is handled at the same index, so none misses a
        // tick.
        if (double(pool.age) > double(pool.duration) + end_seconds) {
            pools[i] = pools.back();
            pools.pop_back();
        } else {
            ++i;
        }
    }
}

void draw_potion_impacts() {
    const SpriteAnimation& start = find_battle_animation("vfx-potion-impact-start");
    const SpriteAnimation& loop = find_battle_animation("vfx-potion-impact-loop");
    const SpriteAnimation& end = find_battle_animation("vfx-potion-impact-end");
    const double start_seconds = seconds_of(start);
    for (const PotionArea& pool : game_state.potion_areas) {
        reset_current_sprite();
        const SpriteAnimation* phase = &loop;
        // With a 0.4 s start and a duration of 6 s, age 0.3 shows the start at 0.3, age 1 the loop
        // at 0.6, and age 6.2 the end at 0.2. The start is tested first, so it plays out even in a
        // pool that lasts less long.
        double t = double(pool.age) - start_seconds;
        if (pool.age < start_seconds) {
            phase = &start;
            t = pool.age;
        } else if (pool.age >= pool.duration) {
            phase = &end;
            t = double(pool.age) - double(pool.duration);
        }
        if (phase->frames.empty()) continue;
        // Evenly spaced frames, centred.
        set_sprite_frame_at_time_nine_slice(*phase, t);
        current_sprite.position = {pool.x, pool.y, potion_depth};
        current_sprite.rotation = pool.angle;
        current_sprite.colour = {pool.tint[0], pool.tint[1], pool.tint[2], pool.tint[3]};
        // The art is drawn at its own size for a radius of 50; a radius of 100 doubles it.
        scale_sprite(pool.radius / 50, pool.radius / 50);
        draw_sprite();
    }
}
