/*
 * Draws the base camp by filling the shared current_sprite, or a rich text block, and submitting
 * it piece by piece, with a depth given at each step. draw_base_camp sets the sequence: background
 * layers, buildings, units, flags, temple, rocks, then bars, tooltips and the power warning.
 * Sprite helpers reset current_sprite before filling it, because size, tint or crop would
 * otherwise carry over from the previous sprite. Queues, units, selection and the overlay stack
 * are read from game_state and not changed here. Missing art is skipped piece by piece, so the
 * rest of the camp still appears.
 */
#include "ui/camp/camp_drawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_clock.h"
#include "battle/camp/base_camp.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/path_movers.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "progression/feature_states.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/camp/camp_input.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/widgets/widgets.h"

namespace {

// Layers are stretched to this size. Its half, 480 by 270, returns as the offset of the temple
// tooltip and the middle of the depth bias of camp units.
constexpr float camp_width = 960, camp_height = 540;

// A pulse between 0 and 1 for a feature the player has not looked at yet.
float new_feature_pulse(bool is_new) {
    // The sine runs at 6 radians a second, so one pulse takes about 1.05 seconds. Features that
    // are not new give exactly 0, which brightened turns into a plain white tint.
    return is_new ? float(0.5 + 0.5 * std::sin(6 * battle_seconds)) : 0.0f;
}

// Maps a pulse of 0 to the neutral tint 1 and a pulse of 1 to 1.5 on each colour channel; alpha
// stays 1.
Colour brightened(float c) { return {1 + 0.5f * c, 1 + 0.5f * c, 1 + 0.5f * c, 1}; }

// A background layer over the whole camp; placeholder art smaller than the
// camp is stretched to it.
void draw_camp_layer(const char* name, float depth) {
    const SpriteAnimation& layer = find_battle_animation(name);
    reset_current_sprite();
    if (layer.frames.empty()) return;
    set_sprite_frame(layer, 0, false);
    // The size check guards the two divisions: a frame without a size is drawn unscaled.
    if (current_sprite.logical_size.x > 0 && current_sprite.logical_size.y > 0)
        scale_sprite(camp_width / current_sprite.logical_size.x, camp_height / current_sprite.logical_size.y);
    current_sprite.position = {0, 0, depth};
    draw_sprite_top_left();
}

void fill_box(Rect box, float depth, Colour colour) {
    reset_current_sprite();
    current_sprite.position = {box.x, box.y, depth};
    current_sprite.size = {box.w, box.h};
    current_sprite.colour = colour;
    draw_sprite_top_left();
}

// "unit-circle" stretched into an ellipse around a spot.
void draw_ellipse(Vec2 centre, float depth, Colour colour) {
    // Fixed factors of 2.3 across and 1.8 up make the ellipse, so its final size still follows the
    // art. Callers choose the depth that puts it behind their building.
    const SpriteAnimation& circle = find_battle_animation("unit-circle");
    if (circle.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(circle, 0, true);
    current_sprite.position = {centre.x, centre.y, depth};
    scale_sprite_about_centre(2.3f, 1.8f);
    current_sprite.colour = colour;
    draw_sprite();
}

// The anchor is relative to the view's centre, not the camp's corner, so callers subtract the
// camera position or 480, 270 first. The interface flag is added between a save and a restore;
// without that pair, later camp sprites would be drawn with it too.
void draw_interface_tooltip(RichTextBlock& block, Vec2 anchor) {
    save_draw_flags();
    draw_flags |= draw_flag_interface;
    draw_tooltip_box(block, {anchor.x, anchor.y, 12}, tooltip_above, false);
    restore_draw_flags();
}

// With require_unlock false the area also answers while the temple is locked, which lets the
// locked tooltip appear; highlights pass true.
bool mouse_in_temple_area(bool require_unlock) { return point_in_placement_area(camp_mouse_point(), require_unlock); }

// Unlocks are stored as player attributes, and any value other than 0 counts as open.
bool gate_open(AttributeKind kind) { return game_state.player_attributes[kind].value != 0; }

}  // namespace

// Size of a walker by its path progress: full up to 0.3, shrinking to 0.5 at 0.7, then growing to
// 0.625 at the end. Halfway, at 0.5, it is 1 - 0.5 * 0.2 / 0.4 = 0.75. The pieces meet at their
// ends, and 0.625 is also the size draw_camp_units gives a unit without a path, so nothing jumps
// on arrival.
float camp_path_scale(float p) {
    if (p <= 0.3f) return 1.0f;
    if (p <= 0.7f) return 1.0f - 0.5f * (p - 0.3f) / 0.4f;
    if (p < 1.0f) return 0.5f + 0.125f * (p - 0.7f) / 0.3f;
    return 0.625f;
}

void draw_base_camp() {
    const Rect strip = formation_strip();
    reset_current_sprite();
    draw_camp_layer("base-bottom", 193);
    draw_camp_layer("base-background", 190);
    draw_camp_layer("base-overhang", 140);
    draw_buildings();
    // Camp units are left out while the battle screen is active; the buildings and the temple are
    // still drawn.
    if (!is_battle_screen_active()) draw_camp_units();
    draw_target_flags();
    reset_current_sprite();
    draw_camp_layer("base-overhang-shadow", 140);
    draw_available_power();
    draw_temple();
    // Two rock bands fill the space between the fixed edges at 135 and 505 and the formation
    // strip. The second height is negative when the strip's top lies below 505, which makes
    // draw_rocks work downwards from that edge. The differing seeds keep the bands from repeating
    // each other.
    if (game_state.zoom <= 1.599f) {
        draw_rocks({strip_left, 135, strip_width, strip.y - 135}, 190.33f, 1234);
        draw_rocks({strip_left, 505, strip_width, strip.y + strip.h - 505}, 190.66f, 4321);
    }
    draw_training_bars();
    draw_building_tooltips();
    draw_power_cap_warning();
}

void draw_buildings() {
    for (int32_t i = 0; i < camp_building_count; ++i) {
        const CampBuildingGeometry& b = camp_buildings[i];
        // A queue counts as running only after half a second; draw_training_bars uses the same
        // limit, so the active art and the bar appear together.
        const bool active = game_state.building_queues[i].elapsed > 0.5;
        const SpriteAnimation& art =
            find_battle_animation(std::string("building-") + b.key + (active ? "-active" : "-inactive"));
        if (art.frames.empty()) continue;
        reset_current_sprite();
        set_sprite_frame_at_time(art, battle_seconds);
        current_sprite.position = {b.sprite_corner.x, b.sprite_corner.y, 138};
        // Only the barracks and the hut announce a new feature. The others get -1, and the check
        // below must test for that before indexing feature_states.
        const int32_t feature = i == camp_building_barracks ? feature_missions : i == camp_building_hut ? feature_trials : -1;
        current_sprite.colour = brightened(new_feature_pulse(feature >= 0 && game_state.ui.feature_states[feature] == feature_state_new));
        draw_sprite_top_left();
    }
}

void draw_training_bars() {
    const SpriteAnimation& empty = find_battle_animation("hp-bar-friend-empty");
    const SpriteAnimation& full = find_battle_animation("hp-bar-friend-full");
    if (empty.frames.empty() || full.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(full, 0, false);
    // The width of the full bar is read once so that each bar can be centred on its building's
    // door.
    const float width = current_sprite.size.x;
    for (int32_t i = 0; i < camp_building_count; ++i) {
        const BuildingQueue& q = game_state.building_queues[i];
        if (q.elapsed <= 0.5) continue;
        const Vec2 corner{camp_buildings[i].door.x - width / 2, camp_buildings[i].door.y + 30};
        reset_current_sprite();
        set_sprite_frame(empty, 0, false);
        current_sprite.position = {corner.x, corner.y, 137};
        draw_sprite_top_left();
        // The first half second is taken off both times, so the bar starts empty when it appears:
        // elapsed 3 of 10.5 gives 2.5 / 10 = 0.25. A duration of 0.5 or less shows a full bar and
        // avoids dividing by zero.
        const float share =
            q.duration > 0.5 ? std::clamp(float((q.elapsed - 0.5) / (q.duration - 0.5)), 0.0f, 1.0f) : 1.0f;
        reset_current_sprite();
        set_sprite_frame(full, 0, false);
        // Size and texture width shrink by the same share, so the bar is cropped from the right
        // instead of being squeezed.
        current_sprite.size.x *= share;
        current_sprite.uv.w *= share;
        current_sprite.position = {corner.x, corner.y, 137};
        draw_sprite_top_left();
    }
}

void draw_camp_units() {
    const SpriteAnimation& ring = find_battle_animation("vfx-firestorm-placement");
    for (const auto& [id, unit] : game_state.camp_units) {
        // A path id whose mover cannot be found is treated like no path: progress 1 and the
        // resting scale.
        const PathMover* path = unit.path_id != 0 ? find_path_mover(game_state.camp_paths, unit.path_id) : nullptr;
        const float progress = path ? path->progress : 1.0f;
        const float scale = (path ? camp_path_scale(progress) : 0.625f) * float(unit.attributes[attribute_scale].value);
        if (unit.placed && !ring.frames.empty()) {
            reset_current_sprite();
            set_sprite_frame(ring, 0, true);
            scale_sprite_about_centre(0.75f * scale, 0.75f * scale);
            current_sprite.position = {unit.x, unit.y, 191};
            current_sprite.colour = {1, 0, 1, 1};
            draw_sprite();
        }
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        const bool flying = definition && (definition->tags & unit_tag_flying);
        // Resting depths. Flying units get a smaller depth than walkers, and the shadow and circle
        // get larger ones so they lie beneath the unit.
        float base = flying ? 190.25f : 190.5f, shadow = 192.5f, circle = 191.0f;
        if (path) {
            const int32_t kind = definition ? definition->kind : unit_kind_none;
            // The path progress at which the unit changes depth group: 0.2 for catapults, 0.4 for
            // dragons, 0.3 for the rest. Base, shadow and circle must switch together to keep
            // their order.
            const float threshold = kind == unit_kind_catapult ? 0.2f : kind == unit_kind_dragon ? 0.4f : 0.3f;
            const float h = flying ? -0.4f : -0.3f;
            // Behind the overhang until the path leaves the buildings' yard.
            const bool behind = progress < threshold;
            base = (behind ? 140 : 190) + h;
            shadow = behind ? 139.9f : 189.9f;
            circle = behind ? 139.8f : 189.8f;
        }
        // A unit higher up the camp gets a slightly larger depth, so units lower down overlap it.
        // Over the camp's height this shifts by at most 0.0027 either way, too little to cross the
        // gap between flyers and walkers.
        draw_unit(unit, false, scale, (unit.y - 270) * 0.00001f + base, shadow, circle);
    }
}

void draw_target_flags() {
    const GameState& g = game_state;
    const SpriteAnimation& flag = find_battle_animation("target-flag-action");
    for (const auto& [id, unit] : g.camp_units) {
        const bool walking = unit.selected && unit.has_destination;
        // A drag must last a tenth of a second before it counts, so a plain click shows no flag or
        // line.
        const bool held = unit.selected && g.camp_drag_active && g.camp_drag_time >= 0.1f;
        const Vec2 destination{unit.destination[0], unit.destination[1]};
        // No flag is drawn for a destination inside the unlocked temple area, where draw_temple
        // gives its own signal.
        if (point_in_placement_area(destination, true) || !(walking || held)) continue;
        if (!flag.frames.empty()) {
            reset_current_sprite();
            set_sprite_frame_at_time_nine_slice(flag, battle_seconds);
            current_sprite.position = {destination.x, destination.y, 139};
            scale_sprite_about_centre(0.4f, 0.4f);
            draw_sprite();
        }
        if (held)
            draw_dashed_line({unit.x, unit.y, 192}, {destination.x, destination.y, 192}, 1, {1, 1, 1, 0.3f}, 8, 6);
    }
}

void draw_temple() {
    const GameState& g = game_state;
    const SpriteAnimation& temple = find_battle_animation("temple-building");
    if (!temple.frames.empty()) {
        reset_current_sprite();
        set_sprite_frame(temple, 0, true);
        current_sprite.position = {430, 160, 190.75f};
        current_sprite.colour = brightened(new_feature_pulse(g.ui.feature_states[feature_temple] == feature_state_new));
        draw_sprite();
    }
    const int32_t held = count_filled_warband_slots();
    const bool hover = mouse_in_temple_area(true) && g.ui.overlay_stack.empty();
    // A unit on its way makes the ellipse pulse only while one of the three warband slots is free.
    const bool incoming = held < 3 && std::any_of(g.camp_units.begin(), g.camp_units.end(),
                                                  [](const auto& entry) { return entry.second.to_temple; });
    if (hover || g.ui.selected_building == SelectedBuilding::temple || incoming) {
        const bool chosen = g.ui.selected_building == SelectedBuilding::temple;
        // The pulse keeps alpha between 0.2 and 0.8, so the ellipse never vanishes completely.
        const float alpha = incoming ? float(0.5 + 0.3 * std::sin(10 * battle_seconds)) : 1.0f;
        draw_ellipse({431, 160}, 191.5f, {chosen ? 0.0f : 1.0f, 1, chosen ? 0.0f : 1.0f, alpha});
    }
    if (hover || held > 0) {
        // The 80 pixel backing holds three 24 pixel pips starting at 392, 418 and 444, which
        // leaves 2 pixels between them and at both ends.
        fill_box({390, 210, 80, 8}, 11, {62 / 255.0f, 38 / 255.0f, 25 / 255.0f, 1});
        for (int32_t i = 0; i < 3; ++i) {
            const Colour pip = i < held ? Colour{243 / 255.0f, 226 / 255.0f, 218 / 255.0f, 1}
                                        : Colour{105 / 255.0f, 73 / 255.0f, 57 / 255.0f, 1};
            fill_box({392.0f + 26 * i, 212, 24, 4}, 11, pip);
        }
    }
    // From here on only the tooltip is built. It ignores the lock so that a locked temple can
    // explain itself, but any open overlay suppresses it.
    if (!mouse_in_temple_area(false) || !g.ui.overlay_stack.empty()) return;
    const bool unlocked = gate_open(attribute_temple_in_portal);
    RichTextBlock block;
    block.max_width = 200;
    std::string title = translate("temple");
    if (!unlocked) title += " (" + translate("locked") + ")";
    block.paragraphs.push_back(TextRun{title, {1, 1, 1, 1}, 10, font_slot_bold});
    const std::string acolyte = color_markup(translate("acolyte"), {222 / 255.0f, 53 / 255.0f, 93 / 255.0f, 1});
    block.paragraphs.push_back(
        TextRun{translate_with_argument(unlocked ? "temple-tooltip" : "temple-locked-tooltip", acolyte),
                {1, 1, 1, 1}, 10, font_slot_italic});
    // A sacrificed chieftain's enchantments count from the temple: show them there.
    if (unlocked && g.chieftain.present && g.chieftain.enchantments_active) draw_martyrdom_panel(g.chieftain, 11, 10, block);
    draw_interface_tooltip(block, {430 - 480, 212 - 270});
}

void draw_available_power() {
    const int64_t free = camp_power_cap() - int64_t(warband_power());
    // Nothing is shown when the warband uses up the cap or exceeds it.
    if (free <= 0) return;
    const std::string text = translate("available-power") + ": " + std::to_string(free);
    reset_current_sprite();
    // A dark copy one pixel to the right and below goes first, so the white text at the same depth
    // lands on it.
    draw_plain_text({640, 109, 190.5f}, 11, {16 / 255.0f, 0, 0, 0.46f}, text,
                    {.centred = true, .slot = font_slot_bold});
    draw_plain_text({639, 110, 190.5f}, 11, {1, 1, 1, 1}, text, {.centred = true, .slot = font_slot_bold});
}

void draw_rocks(Rect area, float depth, uint32_t seed) {
    // The rock list is gathered once and kept between calls; an empty result is looked up again
    // next time.
    static std::vector<SpriteAnimation> rocks;
    if (rocks.empty()) rocks = sprites_with_prefix(game_content.sprite_atlas.sprite_animations, "rocks");
    if (rocks.empty()) return;
    // Cells are 30 by 10 pixels and only whole ones are filled. A width of 100 gives 3 columns and
    // a margin of 5 on each side; leftover height stays bare.
    const int64_t cols = std::abs(int64_t(std::trunc(area.w / 30))), rows = std::abs(int64_t(std::trunc(area.h / 10)));
    const float margin = (area.w - 30 * float(cols)) / 2;
    const float sign = area.h >= 0 ? 1.0f : -1.0f;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            // Each cell's rock comes from its running index and the seed alone, so the pattern is
            // the same every frame as long as the column count holds.
            const uint32_t hash = (uint32_t(j) + seed + uint32_t(i * cols)) * 1664525u + 1013904223u;
            const SpriteAnimation& rock = rocks[(hash % 4294967295u) % rocks.size()];
            if (rock.frames.empty()) continue;
            reset_current_sprite();
            set_sprite_frame(rock, 0, true);
            // Lower rows get smaller depths and overlap those above, whichever way the area is
            // filled. With 4 rows at 190.33, the upward fill runs from 190.326 to 190.329; at
            // 190.66, the downward fill runs from 190.66 to 190.657.
            const float z = sign > 0 ? depth - float(rows - i) * 0.001f : depth - float(i) * 0.001f;
            current_sprite.position = {area.x + margin + 30 * float(j) + 15, area.y + sign * (10 * float(i) + 5), z};
            draw_sprite();
        }
}

CampTooltip building_tooltip(int32_t building) {
    const bool hut = building == camp_building_hut;
    // Only the hut can read as locked here. Its trial session text takes precedence over both the
    // locked and the unlocked body.
    const bool unlocked = !hut || gate_open(attribute_trials);
    const std::string key = camp_buildings[size_t(building)].key;
    CampTooltip text{translate(key), {}};
    if (!unlocked) text.title += " (" + translate("locked") + ")";
    const std::string tooltip_key = key + (unlocked ? "" : "-locked") + "-tooltip";
    if (hut && game_state.session_mode == SessionMode::trial)
        text.body = translate("hut-tooltip-trial");
    else if (hut)
        text.body = format_named(
            translate(tooltip_key),
            {{"value", translate("ae-unlock-trials")},
             {"accursed-elf", color_markup(translate("accursed-elf"), {166 / 255.0f, 163 / 255.0f, 1, 1})}});
    else
        text.body = translate(tooltip_key);
    return text;
}

void draw_building_tooltips() {
    const GameState& g = game_state;
    if (!g.ui.overlay_stack.empty()) return;
    const Vec2 mouse = camp_mouse_point();
    const bool trial_session = g.session_mode == SessionMode::trial;
    for (int32_t i = 0; i < camp_building_count; ++i) {
        const CampBuildingGeometry& b = camp_buildings[i];
        const bool hovered = point_in_building(mouse, i);
        const bool hut = i == camp_building_hut;
        if (hovered) {
            const CampTooltip text = building_tooltip(i);
            RichTextBlock block;
            block.max_width = 200;
            block.paragraphs.push_back(TextRun{text.title, {1, 1, 1, 1}, 10, font_slot_regular});
            block.paragraphs.push_back(TextRun{text.body, {1, 1, 1, 1}, 10, font_slot_regular});
            const float dx = hut ? 40 : 0;
            // During a trial session the hut's and the den's tooltips sit 15 below the door
            // instead of 30 above it.
            const float dy = (hut || i == camp_building_den) && trial_session ? -15 : 30;
            draw_interface_tooltip(block, {b.door.x - g.camera_position[0] + dx, b.door.y - g.camera_position[1] + dy});
        }
        // Tooltips cover all buildings, rings only the hut and the barracks, and only once their
        // gate is open. A locked one therefore still explains itself on hover.
        if (i != camp_building_hut && i != camp_building_barracks) continue;
        if (!gate_open(hut ? attribute_trials : attribute_missions)) continue;
        const SelectedBuilding selected = hut ? SelectedBuilding::hut : SelectedBuilding::barracks;
        const Vec2 centre{b.door.x, b.door.y - (hut ? 28.0f : 13.0f)};
        // Selection wins over hovering: a solid green ring replaces the half-transparent white
        // one.
        if (g.ui.selected_building == selected)
            draw_ellipse(centre, 139, {0, 1, 0, 1});
        else if (hovered)
            draw_ellipse(centre, 139, {1, 1, 1, 0.5f});
    }
}

void draw_power_cap_warning() {
    int64_t placed = 0, cost = 0;
    UnitOrTotem kind = UnitOrTotem::unit;
    // The call also fills in the placed power, the cost and the kind used by the text below.
    if (!drag_exceeds_power(placed, cost, kind)) return;
    const Rect strip = formation_strip();
    // The red wash over the strip pulses between alpha 0.1 and 0.4.
    const float a = float(0.1 + 0.3 * (0.5 + 0.5 * std::sin(3 * battle_seconds)));
    fill_box(strip, 190.125f, {1, 0, 0, a});
    RichTextBlock block;
    block.max_width = 170;
    block.paragraphs.push_back(TextRun{translate("power-cap-reached"), {1, 1, 1, 1}, 10, font_slot_bold});
    block.paragraphs.push_back(
        TextRun{translate("power-usage") + ": " + std::to_string(placed) + "/" + std::to_string(camp_power_cap()),
                {1, 1, 1, 1}, 9, font_slot_regular});
    const std::string title = kind == UnitOrTotem::unit    ? translate("unit-power-cost")
                              : kind == UnitOrTotem::totem ? translate("totem-power-cost")
                                                           : "";
    block.paragraphs.push_back(TextRun{title + ": " + std::to_string(cost), {1, 1, 1, 1}, 9, font_slot_regular});
    // Measuring must come first: the block's height is needed to centre the text vertically in the
    // strip.
    measure_rich_text(block);
    draw_rich_text(block, {strip.x, strip.y + strip.h / 2 - block.height / 2, 190.125f});
}
