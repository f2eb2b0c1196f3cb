/*
 * Records one frame's sprites into a single batch and submits it. record_game_scene clears the
 * batch, resets the shared drawing state, draws the world that fits the game mode and HUD view,
 * then the interface and the debug shapes. The painters take no batch argument: they work through
 * the globals current_batch, current_sprite and the draw flags, so they rely on that set-up and
 * must leave the flag stack balanced. battle_frame_view separately gathers the camera and effect
 * values for the frame.
 */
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
#include "ui/menus/title_screen_units.h"
#include "battle/bosses/golem_boss.h"
#include "battle/bosses/grub_boss.h"
#include "battle/bosses/skeleton_king_boss.h"
#include "battle/bosses/snake_boss.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/floating_texts.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/trial_definitions.h"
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
    // Also keeps the divisions below away from a zero period.
    if (n <= 1) return 0;
    int32_t frame = 0;
    if (ping_pong) {
        // Forth and back without showing either end twice. With n = 4 the span is 6 steps over 0.9
        // s; p runs 0 to 5 and the frames are 0, 1, 2, 3, 2, 1. At t = 0.62, p is 4 and the frame
        // is 6 - 4 = 2.
        const int32_t span = 2 * n - 2;
        const double period = tile_frame_seconds * span;
        const int32_t p = int32_t(std::floor(std::fmod(t, period) * span / period));
        frame = p < n ? p : span - p;
    } else {
        const double period = tile_frame_seconds * n;
        frame = int32_t(std::floor(std::fmod(t, period) * n / period));
    }
    // Guards against rounding at the end of a period and against a negative time, either of which
    // could give a frame outside the strip.
    return std::clamp(frame, 0, n - 1);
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
        // The growth runs as the timer falls from 0.35 to 0: the factor is 1 at 0.35, 1.15 at
        // 0.175 and 1.3 at 0. The min holds it at 1.3 if the timer drops below zero.
        if (unit.enraged) scale *= 1 + 0.3f * std::min(0.35f - unit.rage_grow_timer, 0.35f) / 0.35f;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        // A unit whose definition is not found counts as a ground unit.
        const bool flying = definition && (definition->tags & unit_tag_flying);
        // The small factor orders units by height within their layer: 100 units above the terrain
        // centre adds only 0.001 to the depth.
        const float depth = (flying ? depth_flying_unit : depth_ground_unit) + (unit.y - centre_y) * 0.00001f;
        draw_unit(unit, true, scale, depth, depth_flying_shadow, depth_unit_circle);
        draw_grub(unit);
        draw_skeleton_king(unit);
        draw_golem(unit);
    }
    draw_projectiles();
    draw_snake_bosses();
    draw_fireball_projectiles();
    if (g.pending_spell_slot >= 0 && g.pending_spell_slot < spell_slot_count) {
        // The placement preview under the cursor; copied anew every frame.
        const SpellDefinition& spell = game_content.spell_definitions[size_t(g.pending_spell_slot)];
        const SpriteAnimation preview = sprite_animation_named(spell.placement_effect);
        // An effect name that yields no frames simply shows no preview.
        if (!preview.frames.empty()) {
            reset_current_sprite();
            set_sprite_frame(preview, 0, true);
            const Vec2 cursor = world_to_screen();
            current_sprite.position = {cursor.x, cursor.y, 164};
            const bool well = g.pending_spell_slot == spell_slot_well_of_despair;
            // The well's preview is enlarged and tinted black; other spells keep their normal size
            // and colours.
            scale_sprite_about_centre(well ? 2.9f : 1.0f, well ? 2.9f : 1.0f);
            current_sprite.colour = well ? Colour{0, 0, 0, 1} : Colour{1, 1, 1, 1};
            draw_sprite();
        }
    }
    draw_blizzard_shards();
    if (!g.wells.empty()) {
        const SpriteAnimation impact = sprite_animation_named("vfx-catapult-impact-action");
        for (const Well& well : g.wells) {
            // All wells share this animation, so without frames there is nothing to draw for any
            // of them and the loop ends.
            if (impact.frames.empty()) break;
            reset_current_sprite();
            // Played backwards once over the well's life: the blast folds in
            // on itself as the well closes.
            const double pass = impact.loop_length / 1000.0;
            // At age 0 this is one full pass, at half the well's life half a pass, and at the end
            // 0. The clamp keeps a well that outlives its life on the starting frame.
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
    draw_floating_texts(floating_text_battlefield);
}

}  // namespace

// The contents last until the next record_game_scene, which clears this same batch.
const SpriteBatch& game_scene_batch() { return scene_batch; }

FrameView battle_frame_view() {
    const GameState& g = game_state;
    FrameView view;
    view.eye[0] = g.camera_position[0];
    view.eye[1] = g.camera_position[1];
    view.eye[2] = g.camera_depth;
    // The eased zoom, so a warpath zoom-up glides instead of snapping.
    view.zoom = game_mode == GameMode::battle && is_vendor_view(g.ui.hud_view) ? g.smoothed_zoom : 1.0f;
    view.trial_effect = game_mode == GameMode::battle && g.session_mode == SessionMode::trial &&
                        g.trial_index == trial_drunken_master;
    view.battle_time = float(battle_seconds);
    view.trial_flash = g.trial_flash.intensity;
    return view;
}

void record_game_scene() {
    clear_sprite_batch(scene_batch);
    // Fills all three texture slots with the atlas, replacing whatever the last frame left bound.
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    current_batch = &scene_batch;
    // Flags and their stack are global, so they are emptied here lest an earlier frame's leftovers
    // affect this one.
    draw_flags = 0;
    draw_flag_stack.clear();
    reset_current_sprite();
    GameState& g = game_state;
    if (game_mode == GameMode::battle) {
        // The card view shows the camp instead of the battlefield, and the prestige view draws no
        // world at all, only the interface.
        if (g.ui.hud_view == hud_view_cards) {
            draw_base_camp();
            draw_effects(g.camp_effects, {0, 0, 0}, 0);
            draw_floating_texts(floating_text_base_camp);
        } else if (g.ui.hud_view != hud_view_prestige) {
            draw_battlefield();
        }
    } else if (game_mode == GameMode::title) {
        draw_tile_map();
        draw_title_units();
    }
    // The interface draws in screen space over everything.
    reset_current_sprite();
    // Saved before the interface bit is added, so the restore after ui_root brings back the flags
    // without it.
    save_draw_flags();
    draw_flags |= draw_flag_interface;
    ui_root(ui_paint);
    restore_draw_flags();
    // While the player peeks past a card offer that is the top overlay, the camp units and the
    // hovered card are drawn after the interface, with the interface flag set.
    if (game_mode == GameMode::battle && g.ui.hud_view == hud_view_cards && draw_flag_stack_top_is(g.ui.overlay_stack, OVERLAY_CARD_OFFER) &&
        g.ui.card_offer_peek) {
        draw_camp_units();
        push_draw_flags(draw_flag_interface);
        draw_hovered_unit_card(ui_paint);
        restore_draw_flags();
    }
    draw_debug_shapes((g.camera_depth + 1.0f) + 0.1f);
    // Set only while recording, so a painter called outside it has no batch to add to by accident.
    current_batch = nullptr;
}

void draw_game_scene() {
    record_game_scene();
    SpriteBatch* batches[] = {&scene_batch};
    submit_sprite_batch(batches);
}

// Works out which cells the camera sees, with the camera at the centre of the view. Starts round
// down and ends round up so that partly visible tiles are kept; the ends are exclusive. A view
// from x = -50 to 130 gives columns -2 to 3.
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
            // The shadow is two extra copies of the layer, one tile down and one tile to either
            // side.
            draw_tile_layer(layer, depth_layer_shadow, c0, r0, c1, r1, true, -1);
            draw_tile_layer(layer, depth_layer_shadow, c0, r0, c1, r1, true, 1);
        }
    }
}

void draw_tile_layer(const TiledLayer& layer, float depth, int32_t first_column, int32_t first_row,
                     int32_t end_column, int32_t end_row, bool shadow_copy, int32_t shadow_side) {
    const bool shadow_mode = layer.shadow || shadow_copy;
    const int32_t width = layer.width, height = layer.height;
    // The size check makes every index below valid; a layer with too few cells is skipped whole.
    // It returns before the flags are pushed, so the stack stays balanced.
    if (!layer.visible || width <= 0 || height <= 0 || layer.cells.size() < size_t(width) * size_t(height)) return;
    if (shadow_mode) push_draw_flags(draw_flag_shadow);
    const float view_bottom = game_state.camera_position[1] + visible_virtual_area.y;
    // Replaces a zero height, which would otherwise be a divisor in the depth formula.
    const float view_height = visible_virtual_area.h != 0 ? visible_virtual_area.h : 1.0f;
    const bool shifted = layer.drop_shadow && shadow_mode;
    const float offset_x = shifted ? float(shadow_side) * tile_size : layer.x_offset;
    const float offset_y = shifted ? -tile_size : 0.0f;
    // Rows are cut to the map, while columns are not: the layer repeats endlessly sideways but
    // ends at its top and bottom.
    for (int32_t r = std::max(first_row, 0); r < std::min(end_row, height); ++r) {
        for (int32_t c = first_column; c < end_column; ++c) {
            // The remainder of a negative number is negative in C++, hence the second step. With a
            // width of 10, column -3 gives -3, then 7.
            const int32_t column = ((c % width) + width) % width;
            const TiledCell& cell = layer.cells[size_t(r) * size_t(width) + size_t(column)];
            // A texture rectangle without positive width marks an empty cell.
            if (!(cell.uv[2] > 0)) continue;
            const TiledTileInfo& tile = cell.tile;
            float z = tile.has_z ? tile.z : depth;
            // Rows higher on the screen lie slightly further back.
            if (!shadow_mode) z += 0.5f * (float(tile.z_offset + r) * tile_size - view_bottom) / view_height;
            UvRect uv{cell.uv[0], cell.uv[1], cell.uv[2], cell.uv[3]};
            const int32_t frames = tile.animation_frame_count;
            if (frames > 1) {
                // Every tile reads the same clock, so tiles with equal frame counts and modes stay
                // in step.
                const int32_t f = tile_frame(frames, tile.animation_ping_pong, battle_seconds);
                // The steps are signed: a tile may animate toward either side.
                uv.u += float(f * int8_t(tile.animation_offset_x)) * uv.w;
                uv.v += float(f * int8_t(tile.animation_offset_y)) * uv.h;
            }
            current_sprite.uv = uv;
            current_sprite.size = {tile_size, tile_size};
            current_sprite.trim_offset = {0, 0};
            current_sprite.nine_slice = false;
            // Uses the unwrapped column, so each sideways repeat lands at its own place.
            current_sprite.position = {float(c) * tile_size + offset_x, float(r) * tile_size + offset_y, z};
            draw_sprite_top_left();
        }
    }
    if (shadow_mode) restore_draw_flags();
}
