/*
 * Casts spells from their slots and runs the blizzard. A slot is checked for its unlock and
 * cooldown, then either cast at once or held as pending until a battlefield point arrives. Inferno
 * sets a timer that the fireball code reads, while the other two add a record to a list in the
 * game state. Each tick a blizzard releases shards into a second list, where they outlive it, fly
 * straight to their targets and damage and chill the enemies there.
 */
#include "abilities/spells.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "abilities/ability_hooks.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "content/game_content.h"
#include "platform/log.h"
#include "platform/random.h"
#include "render/camera.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double release_interval = 0.1;  // s between a blizzard's shards
constexpr double shard_speed = 300;       // px/s
// At 20 px to the metre this is a 28 px circle around the landing point.
constexpr float shard_radius = 1.4f;      // m

double player_value(int32_t kind) { return game_state.player_attributes[size_t(kind)].value; }

void release_shard(const Blizzard& blizzard) {
    const double s1 = next_raw_draw(), s2 = next_raw_draw();
    const double a = two_pi * s1 / 4294967295.0;
    // The root makes the density even by area: a draw at a quarter of the range gives 40 px, not
    // 20.
    const double r = std::sqrt(6400.0 * s2 / 4294967295.0);  // uniform over a disc of 80 px
    BlizzardShard shard;
    shard.target[0] = float(blizzard.target[0] + std::cos(a) * r);
    shard.target[1] = float(blizzard.target[1] + std::sin(a) * r);
    // Each shard starts 100 px left of and 400 px above its own target, about 412 px away, so it
    // falls for roughly 1.4 s. The heading matches that fixed slope and does not need updating in
    // flight.
    shard.position[0] = shard.target[0] - 100;
    shard.position[1] = shard.target[1] + 400;
    shard.heading = float(std::atan2(-400.0, 100.0));
    game_state.blizzard_shards.push_back(shard);
}

void land_shard(const BlizzardShard& shard) {
    GameState& g = game_state;
    const b2Vec2 centre{shard.target[0] / 20, shard.target[1] / 20};
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, shard_radius);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = collision_enemy_units;
    // The area is centred on the target and checked on landing, so units that walked away during
    // the fall are missed.
    query_units_in_area(proxy, filter, g.battle_units, g.battle_world, blizzard_shard_hit, nullptr);

    start_camera_shake(g.ui.camera_shake, 0.4, 2, 20.0 / 3.0);

    // Hiding battle effects removes just the picture; the damage and the camera shake have already
    // happened.
    if (battle_effects_shown()) {
        EffectInstance impact = init_effect_instance();
        impact.animation = find_battle_animation("vfx-blizzard-impact-action");
        impact.position = {shard.target[0], shard.target[1], 125};
        spawn_effect_instance(g.battle_effects, impact);
    }
}

StatusEffect blizzard_chill() {
    StatusEffect effect;
    effect.code = effect_blizzard;
    effect.remaining = 3;
    effect.removal_keys = removal_key_slowing;
    effect.modifiers = {effect_modifier(attribute_battle_movement_speed, modifier_multiplier, 0.7),
                        effect_modifier(attribute_attack_speed, modifier_multiplier, 0.7)};
    return effect;
}

// The cast of a slot's spell, logged for the achievements and starting the
// slot's cooldown. A spell whose kind has no cast is a fault of the table:
// said in the log, and nothing starts.
bool cast_spell_in_slot(int32_t slot, Vec2 battlefield_point) {
    // Indexes without a range check: both callers test the slot first.
    const SpellDefinition& spell = game_content.spell_definitions[size_t(slot)];
    if (!cast_spell_of_kind(spell.kind, battlefield_point)) {
        log_line("Spell slot " + std::to_string(slot) + " (\"" + spell.key + "\") has no cast for its kind " +
                 std::to_string(int32_t(spell.kind)) + "; nothing is cast.");
        return false;
    }
    ability_hooks.log_achievement_event(uint8_t(slot));
    // The timer is compared with the cooldown from below: 0 means just cast, and the slot is ready
    // once the timer has reached the cooldown.
    game_state.spell_cooldown_timers[slot] = 0;
    return true;
}

}  // namespace

bool spell_unlocked(const SpellDefinition& spell) {
    // The order matters: a negative or too large attribute index makes the spell count as locked
    // before it can be used to read the table.
    return spell.unlock_attribute >= 0 && size_t(spell.unlock_attribute) < game_state.player_attributes.size() &&
           player_value(spell.unlock_attribute) != 0;
}

bool cast_spell_of_kind(SpellKind kind, Vec2 battlefield_point) {
    switch (kind) {
        case SpellKind::inferno: cast_inferno(); return true;
        case SpellKind::well_of_despair: cast_well_of_despair(battlefield_point); return true;
        case SpellKind::blizzard: cast_blizzard(battlefield_point); return true;
        case SpellKind::none: break;
    }
    return false;
}

bool cast_spell_slot(int32_t slot) {
    if (slot < 0 || slot >= spell_slot_count) return false;
    GameState& g = game_state;
    const SpellDefinition& spell = game_content.spell_definitions[size_t(slot)];
    // With a cooldown of 20, a timer of 19.9 refuses the cast and 20 allows it.
    if (!spell_unlocked(spell) || spell.cooldown > g.spell_cooldown_timers[slot]) return false;
    if (spell.needs_target) {
        // Nothing is cast and no cooldown starts yet. Choosing another targeted spell replaces the
        // pending one.
        g.pending_spell_slot = slot;
        return true;
    }
    return cast_spell_in_slot(slot, {0, 0});
}

bool cast_pending_spell(Vec2 battlefield_point) {
    GameState& g = game_state;
    const int32_t slot = g.pending_spell_slot;
    // Cleared before the checks and the cast, so one choice gives at most one cast, even when that
    // cast fails.
    g.pending_spell_slot = spell_slot_none;
    if (slot < 0 || slot >= spell_slot_count) return false;
    return cast_spell_in_slot(slot, battlefield_point);
}

void cast_inferno() {
    // Set, not added: casting again during an inferno renews it to 5 s.
    game_state.inferno_timer = 5;
    const int32_t sound = sound_id_of("inferno_cast", 0);
    play_sound_throttled(sound, sound + 900000, sound_group_battlefield, 0.3, 0, 0.09);
}

void cast_well_of_despair(Vec2 point) {
    Well well;
    well.x = point.x;
    well.y = point.y;
    // The handle is kept in the well, so each well has a sound of its own, unlike the blizzards,
    // which share one.
    well.sound = play_sound_instance(sound_id_of("black_hole", 0), true, sound_group_battlefield, 1.0,
                                     stereo_pan_for_x(point.x));
    game_state.wells.push_back(well);
}

void cast_blizzard(Vec2 point) {
    GameState& g = game_state;
    Blizzard blizzard;
    blizzard.target[0] = point.x;
    blizzard.target[1] = point.y;
    g.blizzards.push_back(blizzard);
    // One looping sound serves every blizzard at once.
    if (g.blizzard_sound == 0)
        g.blizzard_sound = play_sound_instance(sound_id_of("blizzard_sound", 0), true, sound_group_battlefield, 1.0, 0);
}

void update_blizzards(double dt) {
    GameState& g = game_state;
    std::vector<Blizzard>& blizzards = g.blizzards;
    for (size_t i = 0; i < blizzards.size();) {
        Blizzard& blizzard = blizzards[i];
        blizzard.clock += float(dt);
        // Every 0.1 s of the clock is one shard; a long tick releases several.
        const float quotient = blizzard.clock / float(release_interval);
        // Compares the shards owed by now with those released. At 0.35 s with 1 released, 3 are
        // owed, so 2 go now. The upper bound keeps a long tick from passing the total, and the
        // lower one rules out a negative count.
        const int32_t due = std::clamp(int32_t(std::floor(quotient)) - blizzard.released, 0,
                                       std::max(blizzard.total - blizzard.released, 0));
        blizzard.released += due;
        for (int32_t n = 0; n < due; ++n) release_shard(blizzard);
        // Dropped with its last release, while its shards may still be falling; they carry their
        // own targets and need nothing from it.
        if (blizzard.released >= blizzard.total) {
            if (i + 1 != blizzards.size()) blizzards[i] = blizzards.back();
            blizzards.pop_back();
        } else {
            ++i;
        }
    }

    std::vector<BlizzardShard>& shards = g.blizzard_shards;
    const double reach = shard_speed * dt;
    for (size_t i = 0; i < shards.size();) {
        BlizzardShard& shard = shards[i];
        shard.age += float(dt);
        const double dx = double(shard.target[0]) - shard.position[0], dy = double(shard.target[1]) - shard.position[1];
        const double d = std::hypot(dx, dy);
        // At 60 ticks a second the reach is 5 px. A shard no farther than that lands exactly on
        // its target instead of overshooting, and dividing by the distance is safe from zero
        // because it exceeds the reach.
        if (d > reach) {
            shard.position[0] += float(dx / d * reach);
            shard.position[1] += float(dy / d * reach);
            ++i;
            continue;
        }
        shard.position[0] = shard.target[0];
        shard.position[1] = shard.target[1];
        // Copied because the swap and pop below end the use of the reference. The shard is off the
        // list before its hits run.
        const BlizzardShard landed = shard;
        if (i + 1 != shards.size()) shards[i] = shards.back();
        shards.pop_back();
        land_shard(landed);
    }

    // The shared sound must outlast the last blizzard until the last shard has landed. The stop's
    // result replaces the handle, which cast_blizzard compares with 0 before starting the sound
    // again.
    if (g.blizzard_sound != 0 && blizzards.empty() && shards.empty())
        g.blizzard_sound = stop_sound_instance(g.blizzard_sound);
}

bool blizzard_shard_hit(Unit& unit, void*) {
    if (!unit_is_live(unit)) return true;
    // The multiplier applies with or without an inferno, unlike for fireballs: at 1.5 a shard
    // deals 75.
    const double damage = 50 * player_value(attribute_spell_damage_multiplier);
    apply_hit_to_unit(unit, {.damage = damage});
    // Not stackable: a second shard renews the one chill to 3 s.
    add_status_effect(unit, blizzard_chill());
    return true;
}

void draw_blizzard_shards() {
    const SpriteAnimation& animation = find_battle_animation("vfx-blizzard-projectile-action");
    if (animation.frames.empty()) return;
    for (const BlizzardShard& shard : game_state.blizzard_shards) {
        reset_current_sprite();
        set_sprite_frame_at_time_nine_slice(animation, shard.age);
        // The unit vector along the flight; stepping back along it keeps the sprite's offset in
        // line with the fall.
        const float c = std::cos(shard.heading), s = std::sin(shard.heading);
        // The sprite trails 36 px behind the shard's point.
        current_sprite.position = {shard.position[0] - 36 * c, shard.position[1] - 36 * s, 120};
        current_sprite.rotation = shard.heading;
        draw_sprite();
    }
}
