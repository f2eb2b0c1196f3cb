/*
 * Draws the level controls and handles their clicks in one pass: every call, whatever the event,
 * lays out the controls again, tests the mouse against them, and returns true at the first that
 * takes the event. A control is selected into the shared current_sprite, hit-tested there and only
 * then drawn, so the order of calls inside a control matters. Presses are swallowed with a click
 * sound and the action follows on release. Two small animations, the toggle's banner and the
 * warpath label, run from start times held in file-level variables and compared with
 * battle_seconds. The layout helpers also serve the exported rectangles, which therefore match
 * what is drawn.
 */
#include "ui/hud/level_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "battle/battle_clock.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/math.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();
constexpr Colour faint{1, 1, 1, 0.2f};
constexpr float z = 12;

// Kept across sessions: neither shows until its first change.
double toggle_time = -std::numeric_limits<double>::infinity();
// The warpath state draw_warpath_label last saw; a difference from game_state.warpath_active is
// what starts the label's animation.
bool label_warpath = false;
double label_change_time = -std::numeric_limits<double>::infinity();

// Only the texture coordinates change, so the position and size already set on current_sprite, and
// the hit test made with them, still hold for the new face.
void swap_frame(const char* name) {
    const SpriteAnimation& a = ui_sprite(name);
    if (!a.frames.empty()) current_sprite.uv = a.frames[0].uv;
}

// Selects the centred button face at `centre`; true when the mouse is over it.
bool select_button(Vec2 centre, bool interactive) {
    // The button is left selected but undrawn, so the caller can still swap its frame or colour.
    // Anything that touches current_sprite before the caller's draw_sprite would replace it.
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("button24-normal"));
    current_sprite.position = {centre.x, centre.y, z};
    return interactive && mouse_over_sprite(0, 0, identity);
}

void draw_icon(const char* name, Vec2 centre, Colour colour, float scale) {
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite(name));
    current_sprite.position = {centre.x, centre.y, z};
    current_sprite.colour = colour;
    scale_sprite(scale, scale);
    draw_sprite();
}

TextRun run_of(std::string text, float size) {
    TextRun run;
    run.text = std::move(text);
    run.size = size;
    return run;
}

// "previous-level" or "next-level", and the Shift hint under it.
void draw_step_tooltip(const char* key, const char* shift_step, Vec2 button) {
    RichTextBlock block;
    block.paragraphs.push_back(run_of(translate(key), 10));
    block.paragraphs.push_back(run_of(translate("shift") + shift_step, 7));
    draw_tooltip_box(block, {button.x, button.y - 16, z}, tooltip_below, false);
}

// The centre of the step button for `step` -1 (previous, at the panel's
// left) or 1 (next, at its right), on the row under the panel's top edge.
Vec2 step_button_centre(int32_t step) {
    // Both buttons share one row and differ only in their distance from the right edge: the
    // previous button stands 152 units plus a button width in, the next button 4 plus a button
    // width.
    const SpriteAnimation& button = ui_sprite("button24-normal");
    const float bw = float(button.width), bh = float(button.height);
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    return {vhw - bw - (step < 0 ? 152.0f : 4.0f), vhh - bh - 2};
}

// One of the two level steps. Returns 1 when it consumed the event.
bool step_button(int32_t event, Vec2 centre, bool active, bool interactive, int32_t step, const char* key,
                 const char* shift_step, const char* icon) {
    // An inactive button is drawn faint and takes no event, yet it still shows its tooltip under
    // the mouse, because hovering depends on `interactive` alone.
    GameState& g = game_state;
    const bool hovered = select_button(centre, interactive);
    if (active && hovered) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            // The target is passed on without clamping. From level 42 the previous button asks for
            // 41, or with Shift for 42 + 10 * -1 = 32.
            session_actions.go_to_level(g.current_level + (g.shift_held ? 10 * step : step));
            return true;
        }
        swap_frame(left_button_down ? "button24-active" : "button24-hover");
    }
    const Colour colour = active ? Colour{1, 1, 1, 1} : faint;
    current_sprite.colour = colour;
    draw_sprite();
    if (hovered) draw_step_tooltip(key, shift_step, centre);
    draw_icon(icon, centre, colour, 1);
    return false;
}

// Read afresh at each draw, so the banner and the toggle's tooltip both show the current setting,
// even if it changes while the banner is up.
std::string on_off_text() {
    return translate("auto-progress-on-victory") + ": " + translate(game_state.auto_advance ? "on" : "off");
}

void draw_toggle_banner(float vhh) {
    // The banner lasts 2.5 seconds of the battle clock: it fades in over the first 0.1, stays full
    // until 2, then fades out over the last 0.5. At t = 2.25 the fade-out curve gets (2.5 - 2.25)
    // * 2 = 0.5. The initial minus infinity makes t infinite, which fails the test below and draws
    // nothing.
    const double t = battle_seconds - toggle_time;
    if (!(t < 2.5)) return;
    float a = 1;
    if (t < 0.1) a = ease_in_circ(float(t / 0.1));
    else if (t > 2) a = ease_in_circ(float((2.5 - t) * 2));
    draw_plain_text_shadowed({0, vhh - 40, z}, 13, {1, 1, 1, a}, on_off_text(),
                             {.offset = {1, -1}, .colour = {16 / 255.0f, 0, 0, 0.46f * a}},
                             {.centred = true, .slot = font_slot_italic});
}

// Where the warpath label's pieces stand, scaled by s and raised by d
// (lowered when negative) from their resting place under the panel's left
// edge: the plate, on it the icon, then the text.
struct WarpathLabelPlace {
    Vec2 icon;  // centre
    Vec3 text;  // pen position on the baseline
    float text_size = 10;
    Rect plate;  // lower-left corner and size
};
// The left edge ignores s, so a scaled label grows and shrinks towards the right. Without icon
// frames the text moves up to the left padding of 6 * s.
WarpathLabelPlace warpath_label_place(float s, float d) {
    const SpriteAnimation& background = ui_sprite("level-background");
    const SpriteAnimation& icon = ui_sprite("warpath");
    const float left = float(virtual_half_width) - float(background.width) - 11;
    const float y = float(virtual_half_height) - float(background.height) - 19 + d;
    const float w = icon.frames.empty() ? 0 : float(icon.width) * 0.5f * s;  // the icon as drawn
    const float icon_h = icon.frames.empty() ? 0 : float(icon.height) * 0.5f * s;
    WarpathLabelPlace place;
    place.icon = {left + w, y - 5};
    place.text = {icon.frames.empty() ? left + 6 * s : left + 2 * w + 4, y - 8, z};
    place.text_size = 10 * s;
    const float right =
        place.text.x + plain_text_advance(translate("warpath-raid"), place.text_size, font_slot_bold) + 6 * s;
    // The plate is centred on the icon's height, y - 5. At s = 1 with an icon less than 14 high, h
    // is 14 + 6 = 20 and the plate runs from y - 15 to y + 5.
    const float h = std::max(icon_h, 14 * s) + 6 * s;
    place.plate = {left, y - 5 - h / 2, right - left, h};
    return place;
}

void draw_warpath_label() {
    const GameState& g = game_state;
    // The change is noticed while drawing, so the animation starts at the first draw after the
    // warpath began or ended, not at the moment of the change itself.
    if (g.warpath_active != label_warpath) {
        label_warpath = g.warpath_active;
        label_change_time = battle_seconds;
    }
    const double t = battle_seconds - label_change_time;
    float a = 1, s = 1, d = 0;
    if (label_warpath) {
        // Entry takes 0.35 seconds: the label fades in, grows from 0.65 and rises from 5 units
        // below. Halfway, at u = 0.5, the opacity is already 1 - 0.25 = 0.75. Afterwards the
        // defaults above leave it at rest.
        if (t < 0.35) {
            const float u = float(t / 0.35);
            a = 1 - (1 - u) * (1 - u);
            s = 0.65f + 0.35f * ease_out_back(u);
            d = -5 * (1 - ease_out_cubic(u));
        }
    } else {
        // Once the 0.3 second exit is over nothing is drawn. The same test hides the label before
        // the first warpath, when t is infinite.
        if (!(t < 0.3)) return;
        const float u = float(t / 0.3);
        a = 1 - ease_in_circ(u);
        // The back easing dips below zero at first, so the label swells slightly before it shrinks
        // towards 0.65.
        s = std::max(0.0f, 1 - 0.35f * ease_in_back(u));
        d = -4 * u * u * u;
    }
    const WarpathLabelPlace place = warpath_label_place(s, d);

    // The label stands on the panel's own dark plate, as the panel's texts
    // do: a raid's enemies run their health bars along the field's top, and
    // the gold ink read on neither them nor the frost terrain's near-white.
    // Under it a ground of the plate's own fill, so nothing of the field
    // shows through the plate's slight translucency.
    const Rect& p = place.plate;
    fill_box({p.x + 1, p.y + 1, z}, {p.w - 2, p.h - 2}, {26 / 255.0f, 22 / 255.0f, 30 / 255.0f, a});
    reset_current_sprite();
    set_sprite_frame_scaled(ui_sprite("level-background"), 0.1f);
    current_sprite.size = {p.w, p.h};
    current_sprite.position = {p.x + p.w / 2, p.y + p.h / 2, z};
    current_sprite.colour = {1, 1, 1, a};
    draw_sprite();

    const SpriteAnimation& icon = ui_sprite("warpath");
    if (!icon.frames.empty()) {
        reset_current_sprite();
        set_sprite_first_frame(icon);
        scale_sprite_about_centre(0.5f * s, 0.5f * s);
        current_sprite.colour = {1, 1, 1, a};
        current_sprite.position = {place.icon.x, place.icon.y, z};
        draw_sprite();
    }
    draw_plain_text_shadowed(place.text, place.text_size, {1, 0.85f, 0.55f, 0.95f * a}, translate("warpath-raid"),
                             {.offset = {1, -1}, .colour = {16 / 255.0f, 0, 0, 0.66f * a}}, {.slot = font_slot_bold});
}

}  // namespace

// `level` is written only on success, so a failed parse leaves the caller's value alone. Leading
// zeros are accepted: with a highest level of 50, "007" gives 7, while "51" and "0" both fail.
bool parse_level_number(std::string_view text, int32_t& level) {
    if (text.empty()) return false;
    const int64_t highest = game_state.max_level;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Past the highest level it can only grow; stopping here keeps a
        // long entry from overflowing.
        if (value > highest) return false;
    }
    if (value < 1) return false;
    level = int32_t(value);
    return true;
}

// Full scale and no offset give the resting place, whether or not a warpath is running.
Rect warpath_label_plate() { return warpath_label_place(1, 0).plate; }

Rect previous_level_button_rect() {
    const SpriteAnimation& button = ui_sprite("button24-normal");
    return rect_centred_at(step_button_centre(-1), {float(button.width), float(button.height)});
}

void level_tooltip_values(int32_t level, int32_t& value1, int32_t& value2) {
    // Both results lie strictly above the level: 30 gives 50 and 40, and 40 gives 50 and 60. The
    // low levels need their own branch because integer division truncates towards zero: for level
    // 5, (5 - 10) / 20 is 0, which would give 30 instead of 10.
    const int64_t l = level;
    value1 = int32_t(l < 10 ? 10 : 20 * ((l - 10) / 20) + 30);
    value2 = int32_t(l < 20 ? 20 : 20 * ((l - 20) / 20) + 40);
}

bool draw_level_panel(int32_t event) {
    GameState& g = game_state;
    SessionUiState& ui = g.ui;
    const bool interactive = ui.overlay_stack.empty();
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    const SpriteAnimation& button = ui_sprite("button24-normal");
    const SpriteAnimation& background = ui_sprite("level-background");
    const float bw = float(button.width), bh = float(button.height);
    const float gw = float(background.width), gh = float(background.height);
    const float row_y = vhh - bh - 2;

    reset_current_sprite();
    set_sprite_frame(background, 0, false);
    current_sprite.position = {vhw - gw - 11, vhh - gh - 11, z};
    // The hit test has to happen here, while current_sprite is still the background; the buttons
    // below replace it. The result is only returned at the end, so the controls on the panel get
    // the press first.
    const bool pressed_on_panel =
        event == ui_left_down && interactive && !background.frames.empty() && mouse_over_sprite_area(0, 0, identity);
    if (!background.frames.empty()) draw_sprite_top_left();

    if (step_button(event, step_button_centre(-1), g.current_level > 1, interactive, -1, "previous-level", ": -10",
                    "icon-previous"))
        return true;

    const bool area_hovered = interactive && mouse_in_rect({327, 230}, {75, 30});
    if (area_hovered) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            // Releasing over the level text switches it to typed entry, which the text drawing
            // below shows in place of the current level.
            ui.level_entry_active = true;
            return true;
        }
        int32_t value1 = 0, value2 = 0;
        level_tooltip_values(g.current_level, value1, value2);
        RichTextBlock block;
        block.paragraphs.push_back(run_of(format_named(translate("level-tooltip"), {{"value1", std::to_string(value1)},
                                                                                   {"value2", std::to_string(value2)}}),
                                          10));
        draw_tooltip_box(block, {350, 230, z}, tooltip_below, false);
    }

    // A running warpath or free level choice keeps the button active even at max_level.
    const bool next_active = g.warpath_active || g.current_level < g.max_level || g.free_level_choice;
    if (step_button(event, step_button_centre(1), next_active, interactive, 1, "next-level", ": +10", "icon-next"))
        return true;

    const Vec2 toggle{vhw - bw - 32, row_y};
    const bool toggle_hovered = select_button(toggle, interactive);
    if (toggle_hovered) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            toggle_time = battle_seconds;
            if (g.warpath_active) {
                // Restarting at the current level keeps the player's place. Auto-progress is then
                // turned off rather than flipped, so the banner started above reads "off".
                session_actions.switch_track_and_start_level(g.current_level);  // ends the warpath
                g.auto_advance = false;
            } else {
                g.auto_advance = !g.auto_advance;
            }
            save_current_game();
            return true;
        }
        swap_frame(left_button_down ? "button24-active" : "button24-hover");
    }
    // Draws the toggle face select_button left in current_sprite; the tooltip and icon follow
    // because they select sprites of their own.
    draw_sprite();
    if (toggle_hovered) {
        RichTextBlock block;
        make_text_run(block, g.warpath_active ? translate("stop-warpath") : on_off_text(), 10);
        draw_tooltip_box(block, {toggle.x, toggle.y - 16, z}, tooltip_below, false);
    }
    if (g.warpath_active) draw_icon("icon-close-large", toggle, {1, 1, 1, 1}, 0.8f);
    else draw_icon(g.auto_advance ? "icon-auto-next" : "icon-loop", toggle, {1, 1, 1, 1}, 1);

    draw_toggle_banner(vhh);

    const float alpha = area_hovered && !ui.level_entry_active ? 0.6f : 0.85f;
    Colour colour{1, 1, 1, alpha};
    std::string text;
    float size = 14;
    if (ui.level_entry_active) {
        // The caret shows while the sine is negative, half of each cycle of 2 * pi / 5, about 1.26
        // units of game_time.
        text = translate("level") + " " + ui.level_entry_text + (std::sin(5 * game_time) < 0 ? "|" : "");
        int32_t ignored = 0;
        // An entry that would not parse turns red as it is typed; an empty one keeps the normal
        // colour, although it does not parse either.
        if (!ui.level_entry_text.empty() && !parse_level_number(ui.level_entry_text, ignored))
            colour = {1, 0.2f, 0.2f, alpha};
    } else if (g.warpath_active) {
        text = translate("levels") + " " + std::to_string(g.warpath_start_level) + "-" +
               std::to_string(g.current_level);
        size = 11;
    } else {
        text = translate("level") + " " + std::to_string(g.current_level);
    }
    draw_plain_text({vhw - bw - 91, vhh - bh - 6, z}, size, colour, text, {.centred = true, .slot = font_slot_bold});

    draw_warpath_label();
    return pressed_on_panel;
}
