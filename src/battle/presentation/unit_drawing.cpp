/*
 * Turns a unit's state into draws through the shared current_sprite record, which is reset, filled
 * and drawn for one picture at a time. draw_unit puts the circle down first, then branches to the
 * body and hooks of a fighter or the avatar of a totem. The body pass settles pose, animation
 * time, brightness and alpha from the unit's timers, where later choices overwrite earlier ones,
 * then draws the sprite, shadow, ward, bar and attached effects. Pushed draw flags and clip
 * rectangles must be undone in pairs, or they would leak into the next draw.
 */
#include "battle/presentation/unit_drawing.h"

#include <algorithm>
#include <cmath>

#include "battle/presentation/battle_effects.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

namespace {

// Current value over base, used to speed up or slow down the walk: base 40 and value 60 give 1.5.
// A base of 0 gives 1 instead of a division by zero.
double attribute_ratio(const Unit& unit, int32_t kind) {
    const AttributeValue& a = unit.attributes[size_t(kind)];
    return a.base != 0 ? a.value / a.base : 1.0;
}

}  // namespace

void push_draw_flags(uint64_t bits) {
    save_draw_flags();
    draw_flags |= bits;
}

void draw_unit(const Unit& unit, bool show_health_bar, float scale, float depth, float shadow_depth,
               float circle_depth) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    // Leaving here also skips the circle, so an invisible unit shows no trace even while it is
    // selected.
    if (!definition || definition->own_behaviour || !unit.visible) return;
    if (unit.selected || unit.highlighted) {
        const SpriteAnimation& circle = sprite_animation_named("unit-circle");
        reset_current_sprite();
        if (!circle.frames.empty()) set_sprite_frame(circle, 0, true);
        scale_sprite_about_centre(scale, scale);
        current_sprite.position = {unit.x, unit.y, circle_depth};
        // Selection wins over highlighting when both are set: opaque green against
        // half-transparent white.
        current_sprite.colour = unit.selected ? Colour{0, 1, 0, 1} : Colour{1, 1, 1, 0.5f};
        if (!circle.frames.empty()) draw_sprite();
    }
    if (unit.kind == UnitOrTotem::unit) {
        draw_unit_body(unit, show_health_bar, scale, depth, shadow_depth);
        draw_unit_hooks(unit);
    } else if (unit.kind == UnitOrTotem::totem) {
        draw_totem_unit(unit, depth);
    }
}

std::string unit_sprite_key(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition) return {};
    struct Skin {
        const char* key;
        int32_t offset, count;
    };
    // These enemies change their look every 80 levels, each on its own phase.
    static constexpr Skin skins[] = {{"unit-archer_skin", 59, 4},
                                     {"unit-priest_skin", 19, 3},
                                     {"unit-knight_skin", 39, 4},
                                     {"unit-wizard_skin", -1, 3}};
    for (const Skin& skin : skins)
        if (definition->sprite_key == skin.key) {
            // The offset shifts where the 80-wide steps fall, and the remainder wraps the skins
            // around. An archer in group 20 gives 79 / 80 = 0 and in group 21 gives 80 / 80 = 1.
            // The wizard's -1 at group 0 is raised to 0, so the number is never negative.
            const int64_t number = (std::max<int64_t>(int64_t(unit.group) + skin.offset, 0) / 80) % skin.count;
            return definition->sprite_key + std::to_string(number);
        }
    return definition->sprite_key;
}

void draw_unit_body(const Unit& unit, bool show_health_bar, float scale, float depth, float shadow_depth) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition) return;
    // A hooked unit swells as it is dragged in, as if lifted toward the viewer.
    float k = 1;
    // A smoothstep on the distance from the hook point: k is 1 at the point, 1.15 at half of
    // hook_distance and 1.3 at the full distance or beyond. The test for a positive hook_distance
    // protects the division.
    if (unit.hooked && unit.hook_distance > 0) {
        const float d = std::hypot(unit.x - unit.hook_point[0], unit.y - unit.hook_point[1]);
        const float r = std::clamp(d / unit.hook_distance, 0.0f, 1.0f);
        k = 1 + 0.3f * r * r * (3 - 2 * r);
    }
    const std::string key = unit_sprite_key(unit);
    if (key.empty()) return;
    reset_current_sprite();

    // The defaults are a looping walk at normal brightness; the branches below override what
    // differs.
    const char* suffix = "-walk";
    double time = unit.random_phase;
    bool loop = true;
    float brightness = 1, alpha = 1;
    if (definition->kind == unit_kind_assassin && unit.alive && unit.reveal_timer <= 0) alpha = 0.2f;
    // Replaces the hidden assassin's 0.2 as well. Alpha falls to 0 with the timer: 0.25 left gives
    // 0.5.
    if (unit.despawn_timers.fade > 0) alpha = 2 * unit.despawn_timers.fade;
    bool fading = false;
    const float death_timer = unit.despawn_timers.death;
    // Death outranks the other poses. The animation plays once at corpse depth, and below 4 on the
    // timer the body fades, so 2 left gives alpha 0.5.
    if (death_timer > 0) {
        suffix = "-death";
        loop = false;
        depth = depth_corpse;
        if (death_timer < 4) {
            alpha = std::clamp(death_timer * 0.25f, 0.0f, 1.0f);
            fading = true;
        }
    } else {
        // Smaller depths are nearer, so a swollen unit moves up to 0.3 in front of its neighbours.
        depth -= k - 1;
        // The order of this chain is the priority of the poses: a hit or hook hides the attack,
        // and the attack hides the walk. Frozen units are kept out of the attack branch so that
        // they can hold still further down.
        if (unit.hit_reaction_timer > 0 || unit.hooked) {
            suffix = "-hit";
        } else if (unit.alive && !unit.dying && !unit.frozen && unit.in_attack_range &&
                   definition->kind != unit_kind_dragon) {
            // The attack animation follows the attack cycle.
            suffix = "-attack";
            const SpriteAnimation& attack = sprite_animation_named(key + suffix);
            // With a quarter of the period left, progress is 0.75, and a loop length of 800 gives
            // a time of 0.6. A period of 0 or less stays on the first frame.
            const double progress = unit.attack_period > 0 ? 1 - unit.attack_timer / unit.attack_period : 0;
            time = progress * attack.loop_length * 0.001;
        } else if (unit.arrival_marked && !unit.dying) {
            suffix = "-attack";
        } else if (unit.frozen) {
            time = 0;
            // Brightens toward detonation: 1 with 5.8 on the timer, 5.5 at 2.9 and 10 at 0.
            brightness = 10 - 9 * (unit.detonation_timer / 5.8f);
        } else if ((game_state.session_mode == SessionMode::mission && game_state.mission_phase == MissionPhase::hand) || unit.idle) {
            time = 0;
        } else {
            time *= attribute_ratio(unit, unit.dying ? attribute_fleeing_speed : attribute_battle_movement_speed);
        }
    }

    // A unit carrying both side tags counts as an enemy and gets no arrival flash.
    const bool player_side = (definition->tags & unit_tag_player_side) && !(definition->tags & unit_tag_enemy);
    if (player_side && unit.arrival_flash_timer > 0) {
        // m rises from 0 as the timer runs down from 0.4. At m = 0.1 the unit is half faded in
        // with brightness 5.5, whatever alpha and brightness were chosen above.
        const float m = 0.4f - unit.arrival_flash_timer;
        if (m < 0.2f) {
            alpha = m / 0.2f;
            brightness = 1 + 9 * m / 0.2f;
        } else if (m < 0.26f) {
            brightness = 10 - 9 * (m - 0.2f) / 0.2f;
        }
    }
    // A short flash that overwrites the earlier brightness: it climbs to 3 at m = 0.06, then sinks
    // back to 1 at 0.2, passing 2 at m = 0.13.
    if (unit.stagger_timer > 0) {
        const float m = 0.2f - unit.stagger_timer;
        if (m < 0.06f) brightness = 1 + 2 * m / 0.06f;
        else if (m < 0.2f) brightness = 3 - 2 * (m - 0.06f) / 0.14f;
    }
    Colour colour{brightness, brightness, brightness, alpha};
    Colour tint;
    // A status tint replaces the flash brightness altogether but keeps the alpha, so fades still
    // work on tinted units.
    if (unit_status_tint(unit, tint)) colour = {tint.r, tint.g, tint.b, alpha};

    // Pushed and restored outside the frame test, so the pair stays balanced even when the
    // animation is empty.
    if (fading) push_draw_flags(draw_flag_fading_corpse);
    const SpriteAnimation& animation = sprite_animation_named(key + suffix);
    if (!animation.frames.empty()) {
        set_sprite_frame(animation, frame_index_at_time(animation, time, loop), true);
        current_sprite.position = {unit.x, unit.y, depth};
        current_sprite.rotation = unit.angle;
        current_sprite.colour = colour;
        scale_sprite_about_centre(k * scale, k * scale);
        draw_sprite();
        if ((definition->tags & unit_tag_flying) && unit.alive) {
            // The shadow reuses the sprite just drawn, with the same frame, rotation and scale;
            // only place, depth and colour change.
            current_sprite.position = {unit.x + 40, unit.y - 80, shadow_depth};
            current_sprite.colour = {0, 0, 0, 1};
            push_draw_flags(draw_flag_shadow);
            draw_sprite();
            restore_draw_flags();
        }
    }
    if (fading) restore_draw_flags();
    reset_current_sprite();

    if (definition->kind == unit_kind_warg_raider) draw_flame_jets(unit, k * scale, alpha);
    const auto& bound = game_state.chieftain_bound_units;
    if (unit.alive && unit.invulnerable && std::find(bound.begin(), bound.end(), unit.id) != bound.end()) {
        const SpriteAnimation& ward = sprite_animation_named("vfx-protective-ward-action");
        if (!ward.frames.empty()) {
            reset_current_sprite();
            set_sprite_frame(ward, 0, true);
            // The slightly larger depth puts the ward just behind the body, and it follows the
            // body's own depth shift.
            current_sprite.position = {unit.x, unit.y, depth + 0.01f};
            current_sprite.rotation = unit.angle;
            current_sprite.colour = {1, 1, 1, alpha};
            scale_sprite_about_centre(k * scale, k * scale);
            draw_sprite();
        }
    }
    // The bar is given alpha 1, so it stays opaque over a faded body.
    if (show_health_bar) draw_hp_bar(unit, k * scale, 1, 1, 1, 0);
    draw_effects(unit.effects, {unit.x, unit.y, 125}, unit.angle);
}

void draw_totem_unit(const Unit& unit, float depth) {
    std::string name = "wip";
    if (unit.variant >= 0 && size_t(unit.variant) < game_content.totem_definitions.size()) {
        const ContentDefinition& row = game_content.totem_definitions[size_t(unit.variant)];
        if (!row.work_in_progress) name = row.key + "-avatar";
    }
    const auto& library = game_content.sprite_atlas.sprite_animations;
    auto found = library.find(name);
    // A missing or empty avatar falls back to "wip"; if that is unusable too, nothing is drawn.
    if (found == library.end() || found->second.frames.empty()) found = library.find("wip");
    if (found == library.end() || found->second.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(found->second, 0, true);
    current_sprite.position = {unit.x, unit.y, depth};
    current_sprite.colour = {1, 1, 1, unit.despawn_timers.fade > 0 ? 2 * unit.despawn_timers.fade : 1.0f};
    draw_sprite();
}

void draw_hp_bar(const Unit& unit, float scale, float alpha, float width_factor, float height_factor,
                 float vertical_offset) {
    if (unit.kind == UnitOrTotem::totem || !unit.alive || unit.dying) return;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition) return;
    const SpriteAnimation& friend_full = sprite_animation_named("hp-bar-friend-full");
    const SpriteAnimation& friend_empty = sprite_animation_named("hp-bar-friend-empty");
    const SpriteAnimation& enemy_full = sprite_animation_named("hp-bar-enemy-full");
    const SpriteAnimation& enemy_empty = sprite_animation_named("hp-bar-enemy-empty");
    const bool enemy = definition->tags & unit_tag_enemy;
    // The friend sizes serve both sides.
    const float W = float(friend_full.width), H = float(friend_full.height);
    const float w = float(friend_empty.width), h = float(friend_empty.height);
    // Centres the bar on the unit by the full bar's width. The 30 scales along: scale 2 without an
    // offset puts the bar 60 from the unit's y.
    const float left = unit.x - 0.5f * scale * width_factor * W;
    const float baseline = unit.y + (vertical_offset + 30) * scale;

    // `source` is the unscaled size: it serves as the nine-slice base and, multiplied by the
    // factors, as the drawn size, overriding what the frame set.
    auto draw_bar = [&](const SpriteAnimation& bar, Vec2 source, float border) {
        reset_current_sprite();
        if (!bar.frames.empty()) set_sprite_frame(bar, 0, false);
        current_sprite.nine_slice = true;
        current_sprite.nine_slice_base = source;
        current_sprite.border_fraction = border;
        current_sprite.size = {scale * width_factor * source.x, scale * height_factor * source.y};
        current_sprite.trim_offset = {0, 0};
        current_sprite.position = {left, baseline, depth_health_bar};
        current_sprite.colour = {1, 1, 1, alpha};
        draw_sprite_top_left();
    };
    draw_bar(enemy ? enemy_empty : friend_empty, {w, h}, 0.05f);
    // A maximum of 0 or below (or a health that is no number) leaves the bar
    // empty instead of clipping it by a NaN.
    const double maximum = unit.attributes[attribute_health].value;
    if (!(maximum > 0) || !(unit.health > 0)) return;
    const float f = float(std::clamp(unit.health / maximum, 0.0, 1.0));
    const float bar_width = scale * width_factor * W, bar_height = scale * height_factor * H;
    // Clipping keeps the full bar's shape, where shrinking would squeeze its borders. Health 30 of
    // 120 gives f = 0.25, so a bar 40 wide shows its left 10.
    push_clip_rect({left, baseline, f * bar_width, bar_height});
    draw_bar(enemy ? enemy_full : friend_full, {W, H}, 0.5f);
    pop_clip_rect();
}
