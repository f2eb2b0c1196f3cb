#include "game/game_scene.h"

#include <algorithm>
#include <cmath>

#include "abilities/chests.h"
#include "abilities/coins.h"
#include "abilities/damage_links.h"
#include "abilities/gold_collectors.h"
#include "abilities/player_fireball.h"
#include "abilities/potion_areas.h"
#include "abilities/spells.h"
#include "abilities/title_units.h"
#include "battle/bosses/golem_boss.h"
#include "battle/bosses/grub_boss.h"
#include "battle/bosses/skeleton_king_boss.h"
#include "battle/bosses/snake_boss.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/floating_texts.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "platform/app.h"
#include "render/current_sprite.h"
#include "render/debug_draw.h"
#include "render/sprite_submit.h"
#include "state/game_state.h"
#include "ui/camp/camp_drawing.h"
#include "ui/cards/card_view_panels.h"
#include "ui/ui_root.h"

namespace {

SpriteBatch scene_batch;  // keeps its vertex storage from frame to frame

constexpr float tile_size = 40;
constexpr double tile_frame_seconds = 0.15;

// The frame an animated tile shows at time t: n frames of 0.15 s looping, or
// running forth and back for a ping-pong cell.
int32_t tile_frame(int32_t n, bool ping_pong, double t) {
    if (n <= 1) return 0;
    int32_t frame = 0;
    if (ping_pong) {
        const int32_t span = 2 * n - 2;
        const double period = tile_frame_seconds * span;
        const int32_t p = int32_t(std::floor(std::fmod(t, period) * span / period));
        frame = p < n ? p : span - p;
    } else {
        const double period = tile_frame_seconds * n;
        frame = int32_t(std::floor(std::fmod(t, period) * n / period));
    }
    return std::clamp(frame, 0, n - 1);
}

void push_draw_flags(uint64_t bits) {
    save_draw_flags();
    draw_flags |= bits;
}

double attribute_ratio(const Unit& unit, int32_t kind) {
    const AttributeValue& a = unit.attributes[size_t(kind)];
    return a.base != 0 ? a.value / a.base : 1.0;
}

// The battlefield of the five vendor views, in the order that keeps the
// painters' own state apart (depth decides what covers what).
void draw_battlefield() {
    GameState& g = game_state;
    draw_tile_map();
    draw_coins();
    draw_chests();
    draw_collectors();
    draw_birds();
    draw_potion_impacts();
    draw_arrival_portal();
    const float centre_y = float(terrain_centre_y());
    for (const auto& [id, unit] : g.battle_units) {
        float scale = float(unit.attributes[attribute_scale].value);
        if (unit.enraged) scale *= 1 + 0.3f * std::min(0.35f - unit.rage_grow_timer, 0.35f) / 0.35f;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        const bool flying = definition && (definition->tags & unit_tag_flying);
        const float depth = (flying ? depth_flying_unit : depth_ground_unit) + (unit.y - centre_y) * 0.00001f;
        draw_unit(unit, true, scale, depth, depth_flying_shadow, depth_unit_circle);
        draw_grub(unit);
        draw_skeleton_king(unit);
        draw_golem(unit);
    }
    draw_projectiles();
    draw_snake_bosses();
    draw_fireball_projectiles();
    if (g.pending_spell_slot >= 0 && g.pending_spell_slot < 3) {
        // The placement preview under the cursor; copied anew every frame.
        const SpellDefinition& spell = game_content.spell_definitions[size_t(g.pending_spell_slot)];
        const SpriteAnimation preview = sprite_animation_named(spell.placement_effect);
        if (!preview.frames.empty()) {
            reset_current_sprite();
            set_sprite_frame(preview, 0, true);
            const Vec2 cursor = world_to_screen();
            current_sprite.position = {cursor.x, cursor.y, 164};
            const bool well = g.pending_spell_slot == 1;
            scale_sprite_about_centre(well ? 2.9f : 1.0f, well ? 2.9f : 1.0f);
            current_sprite.colour = well ? Colour{0, 0, 0, 1} : Colour{1, 1, 1, 1};
            draw_sprite();
        }
    }
    draw_blizzard_shards();
    if (!g.wells.empty()) {
        const SpriteAnimation impact = sprite_animation_named("vfx-catapult-impact-action");
        for (const Well& well : g.wells) {
            if (impact.frames.empty()) break;
            reset_current_sprite();
            // Played backwards once over the well's life: the blast folds in
            // on itself as the well closes.
            const double pass = impact.loop_length / 1000.0;
            const double t = pass * (1.0 - std::clamp(double(well.age) / well_life_seconds, 0.0, 1.0));
            set_sprite_frame(impact, frame_index_at_time(impact, t, false), true);
            current_sprite.position = {well.x, well.y, 152};
            current_sprite.colour = {0, 0, 0, 1};
            scale_sprite_about_centre(1.35f, 1.35f);
            draw_sprite();
        }
    }
    draw_damage_links();
    draw_effects(g.battle_effects, {0, 0, 0}, 0);
    draw_floating_texts(1);
}

}  // namespace

const SpriteBatch& game_scene_batch() { return scene_batch; }

FrameView battle_frame_view() {
    const GameState& g = game_state;
    FrameView view;
    view.eye[0] = g.camera_position[0];
    view.eye[1] = g.camera_position[1];
    view.eye[2] = g.camera_depth;
    // The eased zoom, so a warpath zoom-up glides instead of snapping.
    view.zoom = game_mode == 1 && g.ui.hud_view >= 1 && g.ui.hud_view <= 5 ? g.smoothed_zoom : 1.0f;
    view.trial_effect = game_mode == 1 && g.session_mode == 1 && g.trial_index == 7;
    view.battle_time = float(battle_seconds);
    view.trial_flash = g.trial_flash.intensity;
    return view;
}

void record_game_scene() {
    clear_sprite_batch(scene_batch);
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    current_batch = &scene_batch;
    draw_flags = 0;
    draw_flag_stack.clear();
    reset_current_sprite();
    GameState& g = game_state;
    if (game_mode == 1) {
        if (g.ui.hud_view == 0) {
            draw_base_camp();
            draw_effects(g.camp_effects, {0, 0, 0}, 0);
            draw_floating_texts(2);
        } else if (g.ui.hud_view != 6) {
            draw_battlefield();
        }
    } else if (game_mode == 0) {
        draw_tile_map();
        draw_title_units();
    }
    // The interface draws in screen space over everything.
    reset_current_sprite();
    save_draw_flags();
    draw_flags |= draw_flag_interface;
    ui_root(ui_paint);
    restore_draw_flags();
    if (game_mode == 1 && g.ui.hud_view == 0 && draw_flag_stack_top_is(g.ui.overlay_stack, OverlayId(4)) &&
        g.ui.card_offer_peek) {
        draw_camp_units();
        push_draw_flags(draw_flag_interface);
        draw_hovered_unit_card(ui_paint);
        restore_draw_flags();
    }
    draw_debug_shapes((g.camera_depth + 1.0f) + 0.1f);
    current_batch = nullptr;
}

void draw_game_scene() {
    record_game_scene();
    SpriteBatch* batches[] = {&scene_batch};
    submit_sprite_batch(batches);
}

void draw_tile_map() {
    reset_current_sprite();
    current_sprite.size = {tile_size, tile_size};
    const GameState& g = game_state;
    const double left = g.camera_position[0] - virtual_half_width * g.zoom;
    const double bottom = g.camera_position[1] - virtual_half_height * g.zoom;
    const double right = left + 2 * virtual_half_width * g.zoom;
    const double top = bottom + 2 * virtual_half_height * g.zoom;
    const int32_t c0 = int32_t(std::floor(left / tile_size)), r0 = int32_t(std::floor(bottom / tile_size));
    const int32_t c1 = int32_t(std::ceil(right / tile_size)), r1 = int32_t(std::ceil(top / tile_size));
    for (const TiledLayer& layer : current_terrain_map().layers) {
        draw_tile_layer(layer, depth_terrain, c0, r0, c1, r1, false, 0);
        if (layer.drop_shadow) {
            draw_tile_layer(layer, depth_layer_shadow, c0, r0, c1, r1, true, -1);
            draw_tile_layer(layer, depth_layer_shadow, c0, r0, c1, r1, true, 1);
        }
    }
}

void draw_tile_layer(const TiledLayer& layer, float depth, int32_t first_column, int32_t first_row,
                     int32_t end_column, int32_t end_row, bool shadow_copy, int32_t shadow_side) {
    const bool shadow_mode = layer.shadow || shadow_copy;
    const int32_t width = layer.width, height = layer.height;
    if (!layer.visible || width <= 0 || height <= 0 || layer.cells.size() < size_t(width) * size_t(height)) return;
    if (shadow_mode) push_draw_flags(draw_flag_shadow);
    const float view_bottom = game_state.camera_position[1] + visible_virtual_area.y;
    const float view_height = visible_virtual_area.h != 0 ? visible_virtual_area.h : 1.0f;
    const bool shifted = layer.drop_shadow && shadow_mode;
    const float offset_x = shifted ? float(shadow_side) * tile_size : layer.x_offset;
    const float offset_y = shifted ? -tile_size : 0.0f;
    for (int32_t r = std::max(first_row, 0); r < std::min(end_row, height); ++r) {
        for (int32_t c = first_column; c < end_column; ++c) {
            const int32_t column = ((c % width) + width) % width;
            const TiledCell& cell = layer.cells[size_t(r) * size_t(width) + size_t(column)];
            if (!(cell.uv[2] > 0)) continue;
            const TiledTileInfo& tile = cell.tile;
            float z = tile.has_z ? tile.z : depth;
            // Rows higher on the screen lie slightly further back.
            if (!shadow_mode) z += 0.5f * (float(tile.z_offset + r) * tile_size - view_bottom) / view_height;
            UvRect uv{cell.uv[0], cell.uv[1], cell.uv[2], cell.uv[3]};
            const int32_t frames = tile.animation_frame_count;
            if (frames > 1) {
                const int32_t f = tile_frame(frames, tile.animation_ping_pong, battle_seconds);
                // The steps are signed: a tile may animate toward either side.
                uv.u += float(f * int8_t(tile.animation_offset_x)) * uv.w;
                uv.v += float(f * int8_t(tile.animation_offset_y)) * uv.h;
            }
            current_sprite.uv = uv;
            current_sprite.size = {tile_size, tile_size};
            current_sprite.trim_offset = {0, 0};
            current_sprite.nine_slice = false;
            current_sprite.position = {float(c) * tile_size + offset_x, float(r) * tile_size + offset_y, z};
            draw_sprite_top_left();
        }
    }
    if (shadow_mode) restore_draw_flags();
}

void draw_unit(const Unit& unit, bool show_health_bar, float scale, float depth, float shadow_depth,
               float circle_depth) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition || definition->own_behaviour || !unit.visible) return;
    if (unit.selected || unit.highlighted) {
        const SpriteAnimation& circle = sprite_animation_named("unit-circle");
        reset_current_sprite();
        if (!circle.frames.empty()) set_sprite_frame(circle, 0, true);
        scale_sprite_about_centre(scale, scale);
        current_sprite.position = {unit.x, unit.y, circle_depth};
        current_sprite.colour = unit.selected ? Colour{0, 1, 0, 1} : Colour{1, 1, 1, 0.5f};
        if (!circle.frames.empty()) draw_sprite();
    }
    if (unit.kind == 0) {
        draw_unit_body(unit, show_health_bar, scale, depth, shadow_depth);
        draw_unit_hooks(unit);
    } else if (unit.kind == 1) {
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
    if (unit.hooked && unit.hook_distance > 0) {
        const float d = std::hypot(unit.x - unit.hook_point[0], unit.y - unit.hook_point[1]);
        const float r = std::clamp(d / unit.hook_distance, 0.0f, 1.0f);
        k = 1 + 0.3f * r * r * (3 - 2 * r);
    }
    const std::string key = unit_sprite_key(unit);
    if (key.empty()) return;
    reset_current_sprite();

    const char* suffix = "-walk";
    double time = unit.random_phase;
    bool loop = true;
    float brightness = 1, alpha = 1;
    if (definition->kind == unit_kind_assassin && unit.alive && unit.reveal_timer <= 0) alpha = 0.2f;
    if (unit.despawn_timers[2] > 0) alpha = 2 * unit.despawn_timers[2];
    bool fading = false;
    const float death_timer = unit.despawn_timers[1];
    if (death_timer > 0) {
        suffix = "-death";
        loop = false;
        depth = depth_corpse;
        if (death_timer < 4) {
            alpha = std::clamp(death_timer * 0.25f, 0.0f, 1.0f);
            fading = true;
        }
    } else {
        depth -= k - 1;
        if (unit.hit_reaction_timer > 0 || unit.hooked) {
            suffix = "-hit";
        } else if (unit.alive && !unit.dying && !unit.frozen && unit.in_attack_range &&
                   definition->kind != unit_kind_dragon) {
            // The attack animation follows the attack cycle.
            suffix = "-attack";
            const SpriteAnimation& attack = sprite_animation_named(key + suffix);
            const double progress = unit.attack_period > 0 ? 1 - unit.attack_timer / unit.attack_period : 0;
            time = progress * attack.loop_length * 0.001;
        } else if (unit.arrival_marked && !unit.dying) {
            suffix = "-attack";
        } else if (unit.frozen) {
            time = 0;
            brightness = 10 - 9 * (unit.detonation_timer / 5.8f);
        } else if ((game_state.session_mode == 2 && game_state.mission_phase == 1) || unit.idle) {
            time = 0;
        } else {
            time *= attribute_ratio(unit, unit.dying ? attribute_fleeing_speed : attribute_battle_movement_speed);
        }
    }

    const bool player_side = (definition->tags & unit_tag_player_side) && !(definition->tags & unit_tag_enemy);
    if (player_side && unit.arrival_flash_timer > 0) {
        const float m = 0.4f - unit.arrival_flash_timer;
        if (m < 0.2f) {
            alpha = m / 0.2f;
            brightness = 1 + 9 * m / 0.2f;
        } else if (m < 0.26f) {
            brightness = 10 - 9 * (m - 0.2f) / 0.2f;
        }
    }
    if (unit.stagger_timer > 0) {
        const float m = 0.2f - unit.stagger_timer;
        if (m < 0.06f) brightness = 1 + 2 * m / 0.06f;
        else if (m < 0.2f) brightness = 3 - 2 * (m - 0.06f) / 0.14f;
    }
    Colour colour{brightness, brightness, brightness, alpha};
    Colour tint;
    if (unit_status_tint(unit, tint)) colour = {tint.r, tint.g, tint.b, alpha};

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
            current_sprite.position = {unit.x, unit.y, depth + 0.01f};
            current_sprite.rotation = unit.angle;
            current_sprite.colour = {1, 1, 1, alpha};
            scale_sprite_about_centre(k * scale, k * scale);
            draw_sprite();
        }
    }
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
    if (found == library.end() || found->second.frames.empty()) found = library.find("wip");
    if (found == library.end() || found->second.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(found->second, 0, true);
    current_sprite.position = {unit.x, unit.y, depth};
    current_sprite.colour = {1, 1, 1, unit.despawn_timers[2] > 0 ? 2 * unit.despawn_timers[2] : 1.0f};
    draw_sprite();
}

void draw_hp_bar(const Unit& unit, float scale, float alpha, float width_factor, float height_factor,
                 float vertical_offset) {
    if (unit.kind == 1 || !unit.alive || unit.dying) return;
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
    const float left = unit.x - 0.5f * scale * width_factor * W;
    const float baseline = unit.y + (vertical_offset + 30) * scale;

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
    push_clip_rect({left, baseline, f * bar_width, bar_height});
    draw_bar(enemy ? enemy_full : friend_full, {W, H}, 0.5f);
    pop_clip_rect();
}
