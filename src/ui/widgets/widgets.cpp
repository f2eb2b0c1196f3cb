/*
 * Draws the interface's shared controls, tooltips and text, and hit-tests the controls in the same
 * call. A control sets up the global current_sprite, tests the mouse against it, and then either
 * consumes a press or release and returns true before drawing, or draws and returns false. A press
 * just clicks; the release over the control acts, through a callback or by writing through the
 * caller's pointer. Sliders differ: a press on the thumb fills held_slider, and drag_active_slider
 * then turns mouse movement into the value. Since current_sprite is shared, a control resets it
 * before setting up its own.
 */
#include "ui/widgets/widgets.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/current_sprite.h"
#include "render/debug_draw.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "ui/ui_root.h"

HeldSlider held_slider;

namespace {

const Mat4 identity = mat4_identity();
constexpr Colour white{1, 1, 1, 1};

// The test has to match the way the sprite is drawn: hovered_centred goes with draw_sprite,
// hovered_area with draw_sprite_top_left. Mixed up, the clickable area would be offset from the
// picture.
bool hovered_centred() { return mouse_over_sprite(0, 0, identity); }
bool hovered_area() { return mouse_over_sprite_area(0, 0, identity); }

// The current sprite becomes a nine-slice of `animation` centred on
// `position`, stretched to `size`.
void select_panel(const SpriteAnimation& animation, float border, Vec3 position, Vec2 size, Colour colour) {
    reset_current_sprite();
    set_sprite_frame_scaled(animation, border);
    current_sprite.size = size;
    current_sprite.position = position;
    current_sprite.colour = colour;
}

// The current sprite becomes the first frame of `animation` centred on `position`.
void select_centred(const SpriteAnimation& animation, Vec3 position, Colour colour = white) {
    reset_current_sprite();
    set_sprite_first_frame(animation);
    current_sprite.position = position;
    current_sprite.colour = colour;
}

// Swaps the frame of the current sprite, keeping where and how it is drawn.
void swap_frame(const SpriteAnimation& animation) {
    // A missing sprite has no frames; the frame already chosen then stays.
    if (!animation.frames.empty()) current_sprite.uv = animation.frames[0].uv;
}

// The press/release rule of every clickable widget over a hovered control:
// a press clicks, a release acts. True when the event was one of the two.
bool press_or_release(int32_t event, bool& released) {
    // Written on each call, which lets callers pass an uninitialised variable.
    released = event == ui_left_up;
    if (event == ui_left_down) play_click_sound();
    return event == ui_left_down || event == ui_left_up;
}

// The hover look of a "button24" frame: active while the button is held.
void show_button24_hover() {
    swap_frame(ui_sprite(left_button_down ? "button24-active" : "button24-hover"));
}

struct IconButtonOptions {
    bool corner = false;  // placed by its lower-left corner instead of its centre
    bool active = true;   // false: drawn, but never hovered or pressed
    float alpha = 1;      // of the frame
};

// A "button24" frame with an icon on it, as the pager and the selector draw
// their arrows. Returns true when it consumed the event; `stepped` tells a release.
bool icon_button(int32_t event, Vec3 at, const char* icon, Vec3 icon_at, bool& stepped, IconButtonOptions options) {
    const bool corner = options.corner;
    // Cleared first, so the caller reads false when the button is inactive or not hovered.
    stepped = false;
    bool consumed = false;
    reset_current_sprite();
    const SpriteAnimation& frame = ui_sprite("button24-normal");
    if (corner) {
        set_sprite_frame(frame, 0, false);
    } else {
        set_sprite_first_frame(frame);
    }
    current_sprite.position = at;
    current_sprite.colour = {1, 1, 1, options.alpha};
    if (options.active && (corner ? hovered_area() : hovered_centred())) {
        if (press_or_release(event, stepped)) consumed = true;
        else show_button24_hover();
    }
    // A press or release is not the paint event, so leaving before the draw calls makes no gap on
    // screen.
    if (consumed) return true;
    if (corner) draw_sprite_top_left();
    else draw_sprite();
    reset_current_sprite();
    const SpriteAnimation& glyph = ui_sprite(icon);
    if (corner) set_sprite_frame(glyph, 0, false);
    else set_sprite_first_frame(glyph);
    current_sprite.position = icon_at;
    if (corner) draw_sprite_top_left();
    else draw_sprite();
    return false;
}

float frame_width(const SpriteAnimation& a) { return float(a.width); }
float frame_height(const SpriteAnimation& a) { return float(a.height); }

// The thumb's travel along the track, in virtual units.
float slider_span() {
    // The track is drawn at 1.3 times its art's width, and the thumb is placed by its left edge,
    // so its own width comes off. A track of 100 and a thumb of 10 give 120 units of travel, and
    // at value 1 the thumb ends flush with the track.
    return 1.3f * frame_width(ui_sprite("settings-slider-background")) - frame_width(ui_sprite("settings-slider-thumb"));
}

void draw_label(Vec3 position, std::string_view label, uint32_t glyph_limit = 0) {
    draw_plain_text(position, 13, {1, 1, 1, 0.9f}, label, {.max_chars = glyph_limit});
}

}  // namespace

void fill_box(Vec3 corner, Vec2 size, Colour colour) {
    reset_current_sprite();
    current_sprite.position = corner;
    current_sprite.size = size;
    current_sprite.logical_size = size;
    current_sprite.colour = colour;
    draw_sprite_top_left();
}

// An unknown name gives a shared default animation, so callers need no null test; those that
// divide by its width or read its frames check these first.
const SpriteAnimation& ui_sprite(const char* name) {
    // Looked up in the library every time: a loaded atlas replaces the whole
    // library (and resetting the content empties it), so a pointer kept from
    // an earlier one would point into freed nodes. A missing name shows once
    // the atlas has it.
    static const SpriteAnimation empty;
    const auto& library = game_content.sprite_atlas.sprite_animations;
    auto it = library.find(name);
    return it == library.end() ? empty : it->second;
}

void draw_centred_panel(const SpriteAnimation& animation, float border, Vec3 centre, Vec2 size) {
    select_panel(animation, border, centre, size, white);
    draw_sprite();
}

int32_t ui_click_sound() { return sound_id_of("click", 0); }

void play_click_sound() { play_sound(ui_click_sound(), sound_group_interface, 1.0, 0.0); }

bool draw_button(int32_t event, Vec3 position, Vec2 size, std::string_view label, ButtonCallback callback, void* user,
                 ButtonOptions options) {
    const SpriteAnimation& normal = ui_sprite("game-menu-item-normal");
    // The factors come from the normal art and are applied to the art of the other states too. If
    // the normal art is 100 wide and size.x is 200, a hover art of 110 is drawn 220 wide, so its
    // extra border grows in proportion. A size of 0, or missing art, leaves that axis unscaled.
    const float sx = normal.width && size.x != 0 ? size.x / float(normal.width) : 1.0f;
    const float sy = normal.height && size.y != 0 ? size.y / float(normal.height) : 1.0f;
    auto select = [&](const char* name) {
        const SpriteAnimation& a = ui_sprite(name);
        select_panel(a, 0.1f, position, {float(a.width) * sx, float(a.height) * sy}, {1, 1, 1, options.alpha});
    };
    // Selected before the hover test, which needs a sprite with its place and size; hovering then
    // selects another look.
    select(options.highlighted ? "game-menu-item-hover" : "game-menu-item-normal");
    if (options.enabled && hovered_centred()) {
        bool released;
        if (press_or_release(event, released)) {
            // The function returns straight after the callback, so the callback may close the
            // screen the button belongs to.
            if (released && callback) callback(user);
            return true;
        }
        select(left_button_down ? "game-menu-item-active" : "game-menu-item-hover");
    }
    draw_sprite();
    draw_plain_text(position, 14, {1, 1, 1, 0.9f * options.alpha}, label,
                    {.centred = true, .lowered = true, .max_chars = options.glyph_limit, .slot = font_slot_bold});
    return false;
}

bool draw_close_button(int32_t event, Vec3 position, float scale, bool enabled, ButtonCallback callback, void* user) {
    select_centred(ui_sprite("button24-normal"), position);
    if (enabled && hovered_centred()) {
        bool released;
        if (press_or_release(event, released)) {
            if (released && callback) callback(user);
            return true;
        }
        show_button24_hover();
    }
    // Applied after the hover test, which saw the frame at its own size. The extra 1.2 enlarges
    // the frame relative to the icon drawn over it.
    scale_sprite_about_centre(1.2f * scale, 1.2f * scale);
    draw_sprite();
    select_centred(ui_sprite("icon-close-large"), position);
    scale_sprite_about_centre(scale, scale);
    draw_sprite();
    return false;
}

bool draw_confirm_dialog(int32_t event, Vec3 position, RichTextBlock& block, std::string_view confirm_label,
                         std::string_view back_label, DialogChoice* result, ConfirmDialogOptions options) {
    // Must come first: the panel, the text and the buttons are all placed from the measured width
    // and height.
    measure_rich_text(block);
    const float tw = block.width, th = block.height;
    if (!options.hide_frame) {
        select_panel(ui_sprite("ui-tooltip"), 0.05f, position, {400, th + 150}, white);
        draw_sprite();
    }
    draw_rich_text(block, {position.x - tw / 2, position.y + 23 - th / 2, position.z});
    // The panel is 150 taller than the text, and the buttons are centred 57 above its lower edge.
    // For a text 50 high at y = 0 the panel runs from -100 to 100, the text from -2 to 48, and the
    // buttons are centred at -43.
    const float yb = position.y + 57 - (th + 150) / 2;
    struct Choice {
        std::string_view label;
        float dx;
        DialogChoice value;
    };
    for (const Choice& choice :
         {Choice{back_label, -60, dialog_choice_back}, Choice{confirm_label, 60, dialog_choice_confirm}}) {
        // Long labels widen their button beyond 95. The centres are 120 apart, so two buttons of
        // 120 would just touch.
        const Vec2 size{std::max(95.0f, plain_text_advance(choice.label, 14, font_slot_bold) + 10), 30};
        const Vec3 at{position.x + choice.dx, yb, position.z};
        select_panel(ui_sprite("game-menu-item-normal"), 0.1f, at, size, white);
        if (options.interactive && hovered_centred()) {
            bool released;
            if (press_or_release(event, released)) {
                // Written on a release alone, while the press returns true as well. The caller
                // should set a starting value and look at the result, not at the return value.
                if (released && result) *result = choice.value;
                return true;
            }
            select_panel(ui_sprite(left_button_down ? "game-menu-item-active" : "game-menu-item-hover"), 0.1f, at,
                         size, white);
        }
        draw_sprite();
        draw_plain_text(at, 14, white, choice.label, {.centred = true, .lowered = true, .slot = font_slot_bold});
    }
    return false;
}

Vec2 tooltip_box_corner(Vec2 anchor, Vec2 box, TooltipSide placement, bool unplaced) {
    const float w = box.x, h = box.y;
    Vec2 corner = anchor;
    // The anchor is the middle of the box side that faces it. With the anchor at 0, 0 and a box of
    // 100 x 40, tooltip_right puts the lower-left corner at 0, -20 and tooltip_above at -50, 0.
    // Unplaced, the anchor is the corner itself.
    if (!unplaced) {
        switch (placement) {
            case tooltip_right: corner = {anchor.x, anchor.y - h / 2}; break;
            case tooltip_above: corner = {anchor.x - w / 2, anchor.y}; break;
            case tooltip_left: corner = {anchor.x - w, anchor.y - h / 2}; break;
            case tooltip_below: corner = {anchor.x - w / 2, anchor.y - h}; break;
        }
    }
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    // Keeps 8 units free at the sides. The inner max covers a box wider than the view: its upper
    // bound would fall below the lower one, which std::clamp does not allow, so the box stays at
    // the left margin.
    corner.x = std::clamp(corner.x, -hw + 8, std::max(-hw + 8, hw - 8 - w));
    // Comes after the horizontal clamp, because the top limit depends on where the box finally
    // lies across the screen.
    corner.y = std::clamp(corner.y, -hh + 8, std::max(-hh + 8, tooltip_top_limit(corner.x, corner.x + w, 8) - h));
    return corner;
}

float tooltip_top_limit(float left, float right, float margin) {
    const float top = float(virtual_half_height) - margin;
    if (game_mode != GameMode::battle) return top;
    // The bar hangs from the top edge, centred (its art is drawn by the HUD).
    const SpriteAnimation& bar = ui_sprite("currency-bar");
    const float half = float(bar.width) / 2;
    // The bar counts only for a box that reaches it sideways. With a bar 300 wide, a box from 200
    // to 300 may go up to the normal margin, while one from 100 to 250 has to stay 2 units below
    // the bar.
    if (bar.frames.empty() || right < -half || left > half) return top;
    return std::min(top, float(virtual_half_height) - float(bar.height) - 2);
}

Vec2 draw_tooltip_box(RichTextBlock& block, Vec3 anchor, TooltipSide placement, bool unplaced) {
    measure_rich_text(block);
    // Room for 16 units of padding on both sides of the text.
    const Vec2 box{block.width + 32, block.height + 32};
    const Vec2 corner = tooltip_box_corner({anchor.x, anchor.y}, box, placement, unplaced);
    const float z = anchor.z - tooltip_lift;
    set_sprite_nine_slice(ui_sprite("ui-tooltip"), {corner.x, corner.y, z}, box);
    draw_rich_text(block, {corner.x + 16, corner.y + 15, z});
    // This is the size of the text, without the 32 units that the frame adds.
    return {block.width, block.height};
}

bool draw_slider(int32_t event, Vec3 position, std::string_view label, float track_offset, float* value,
                 int32_t slider_id) {
    draw_label(position, label);
    const SpriteAnimation& track = ui_sprite("settings-slider-background");
    reset_current_sprite();
    set_sprite_frame(track, 0, false);
    current_sprite.nine_slice = true;
    current_sprite.border_fraction = 0.5f;
    current_sprite.nine_slice_base = {frame_width(track), frame_height(track)};
    // The 1.3 must stay equal to the one in slider_span, or the thumb would stop short of the
    // track's end or run past it.
    current_sprite.size = {1.3f * frame_width(track), frame_height(track)};
    current_sprite.position = {position.x + track_offset, position.y, position.z};
    draw_sprite_top_left();

    reset_current_sprite();
    set_sprite_frame(ui_sprite("settings-slider-thumb"), 0, false);
    const float v = value ? *value : 0.0f;
    current_sprite.position = {position.x + track_offset + v * slider_span(), position.y - 5, position.z};
    if (hovered_area()) {
        if (event == ui_left_down) {
            // The drag is measured from this press point and value, so the thumb does not jump
            // when it is grabbed off its centre. A press on the bare track is not consumed.
            held_slider = {slider_id, mouse_x, v};
            return true;
        }
        const float tint = left_button_down ? 1.3f : 1.15f;
        current_sprite.colour = {tint, tint, tint, 1};
    }
    draw_sprite_top_left();
    return false;
}

void drag_active_slider() {
    // A window without a size would lead to a division by zero below.
    if (held_slider.id == slider_none || window_width == 0 || window_height == 0) return;
    const float aspect = float(window_width) / float(window_height);
    // Mouse pixels are turned into virtual units. A window wider than 16:9 shows 540 units in
    // height and more than 960 in width; others show 960 in width. At 2160 x 1080 the view is 1080
    // units wide, so 216 pixels are 108 units, and with a span of 120 the value rises by 0.9.
    const float visible_width = aspect > 960.0f / 540.0f ? 540.0f * aspect : 960.0f;
    const float travel = float(mouse_x - held_slider.start_mouse_x) / float(window_width) * visible_width;
    const float span = slider_span();
    // Written as a negation so that it stops NaN as well as zero and negative spans.
    if (!(span > 0)) return;
    // Taken from the starting value and not added up step by step, so dragging past an end and
    // back returns to the same place under the mouse.
    const float value = std::clamp(held_slider.start_value + travel / span, 0.0f, 1.0f);
    SettingsOptions& o = settings_options;
    switch (held_slider.id) {
        case slider_master_volume:
            o.volume_master = value;
            set_master_volume(value);
            break;
        case slider_music_volume:
            o.volume_music = value;
            set_group_volume(sound_group_music, value);
            break;
        case slider_effects_volume:
            o.volume_sfx = value;
            // One slider drives three sound groups. The battlefield and the camp keep their own
            // factors on top, so the slider must not simply overwrite them with its value.
            set_group_volume(sound_group_battlefield, double(value) * double(group1_volume_factor));
            set_group_volume(sound_group_camp, double(group2_volume_factor) * double(value));
            set_group_volume(sound_group_interface, value);
            break;
        case slider_ambient_volume:
            o.volume_ambient = value;
            set_group_volume(sound_group_ambient, value);
            break;
        case slider_intro_volume:
            intro_state.intro_volume = value;
            set_group_volume(sound_group_intro, value);
            return;  // the intro's volume is not a setting
        default:
            return;
    }
    save_settings();
}

bool draw_pager(int32_t event, Vec3 position, bool enabled, int32_t pages, int32_t* page) {
    // An empty list is still its one page: "1 / 0" read as broken.
    const int32_t page_count = std::max(pages, 1);
    // Pages count from 1, and a null pointer is shown as page 1.
    const int32_t current = page ? *page : 1;
    bool stepped;
    const Vec3 previous{position.x - 40, position.y, position.z};
    // The arrow fades at the end of the range, not when the pager is disabled: a disabled pager
    // looks the same but ignores the mouse.
    if (icon_button(event, previous, "icon-previous", previous, stepped,
                    {.active = enabled && current > 1, .alpha = current <= 1 ? 0.4f : 1.0f})) {
        if (stepped && page) *page = std::max(current - 1, 1);
        return true;
    }
    const Vec3 next{position.x + 40, position.y, position.z};
    if (icon_button(event, next, "icon-next", next, stepped,
                    {.active = enabled && current < page_count, .alpha = current >= page_count ? 0.4f : 1.0f})) {
        if (stepped && page) *page = std::min(current + 1, page_count);
        return true;
    }
    RichTextBlock block;
    block.max_width = 100;
    std::string text = format_named(translate("page-number"),
                                    {{"value1", std::to_string(current)}, {"value2", std::to_string(page_count)}});
    make_text_run(block, text, 10);
    block.paragraphs.back().alignment = 1;
    measure_rich_text(block);
    // Centred in the 100-unit block: the layout centres within the measured width.
    draw_rich_text(block, {position.x - 50 + (100 - block.width) / 2, position.y + 5, position.z});
    return false;
}

bool draw_arrow_button(int32_t event, Vec3 position, int32_t step, int32_t maximum, int32_t* index,
                       ArrowButtonOptions options) {
    select_centred(ui_sprite("icon-next"), position);
    current_sprite.rotation = options.rotation;
    scale_sprite_about_centre(options.scale, options.scale);
    const int32_t i = index ? *index : 0;
    // `maximum` is the last valid index, not a count. From index 3 with maximum 4 a step of 1 is
    // possible, but a step of 2 is refused and not shortened to reach the end.
    const bool possible = i + step >= 0 && i + step <= maximum && maximum > 0;
    if (options.enabled && hovered_centred()) {
        bool released;
        if (press_or_release(event, released)) {
            // An impossible step still clicks and consumes the event; the index just stays.
            if (released && possible && index) *index = std::clamp(i + step, 0, maximum);
            return true;
        }
        current_sprite.colour = {1.5f, 1.5f, 1.5f, 1};
    }
    // Comes after the hover colour, so an arrow that cannot step stays grey under the mouse.
    if (!possible) current_sprite.colour = {0.5f, 0.5f, 0.5f, 1};
    draw_sprite();
    return false;
}

bool scroll_with_wheel(int32_t event, Vec2 corner, Vec2 size, bool enabled, int32_t maximum, int32_t* index) {
    if (event != ui_wheel || !enabled || !mouse_in_rect(corner, size)) return false;
    const int32_t step = mouse_wheel_delta > 0 ? -1 : mouse_wheel_delta < 0 ? 1 : 0;
    // Scrolling up lowers the index. The clamp also pulls back an index left beyond the end of a
    // list that has shrunk, and a negative maximum is taken as 0.
    if (index) *index = std::clamp(*index + step, 0, std::max(maximum, 0));
    // Consumed at the ends of the list too, so the wheel does not reach something behind it.
    return true;
}

void draw_key_hint(int32_t action, Vec3 position, float alpha, bool active) {
    std::string label = translate("unb");
    // The first binding in list order is the one shown, however many the action has; without one
    // the label stays the translated "unb".
    for (const KeyBinding& binding : key_bindings)
        if (binding.action == action) {
            label = key_display_label(key_binding_to_name(binding));
            break;
        }
    draw_keycap(label, position, alpha, active);
}

void draw_keycap(std::string_view label, Vec3 position, float alpha, bool active) {
    reset_current_sprite();
    const SpriteAnimation& cap = ui_sprite(active ? "keycap-active" : "keycap-inactive");
    set_sprite_frame(cap, 0, false);
    // The inactive cap sits 2 units lower, and the label is placed from this corner so that it
    // moves with the cap.
    const Vec3 corner{position.x - 2, active ? position.y : position.y - 2, position.z};
    current_sprite.position = corner;
    draw_sprite_top_left();
    // One or two characters get the full scale of 6; longer labels shrink in proportion, so three
    // get 4 and four get 3. The inner max avoids dividing by zero for an empty label.
    const double scale = 6.0 * std::min(1.0, 2.0 / double(std::max<size_t>(label.size(), 1)));
    const Colour colour = active ? Colour{0, 0, 0, 1} : Colour{1, 1, 1, 0.8f * alpha};
    // On whole pixels: at the default window the asked size gives strokes of
    // three quarters of a pixel, which blur into other characters. The label
    // may use the cap's face inside its one-unit frame.
    draw_debug_text_on_pixels(label, {corner.x + 6, corner.y + 8, position.z}, scale, colour, frame_width(cap) - 2);
}

bool draw_dropdown(int32_t event, Vec3 position, std::string_view label, const std::vector<std::string>& options,
                   int32_t* index, std::string* value, double* change_time) {
    const int32_t n = int32_t(options.size());
    // With fewer than two options there is nothing to choose, and the whole row is left out, label
    // included.
    if (n < 2) return false;
    const float x = position.x, y = position.y, z = position.z;
    draw_label(position, label);
    const SpriteAnimation& field = ui_sprite("settings-dropdown-background");
    const float W = 1.6f * frame_width(field);
    reset_current_sprite();
    set_sprite_frame(field, 0, false);
    current_sprite.nine_slice = true;
    current_sprite.border_fraction = 0.5f;
    current_sprite.nine_slice_base = {frame_width(field), frame_height(field)};
    current_sprite.size = {W, frame_height(field) + 2};
    current_sprite.position = {x + 158, y - 6, z};
    draw_sprite_top_left();

    // The choice can be held as an index, as a string or as both. `changed` is set by a real move,
    // so pressing on at either end leaves the change time alone.
    auto step = [&](int32_t direction) {
        bool changed = false;
        if (index) {
            if (direction < 0 && *index > 0) --*index, changed = true;
            if (direction > 0 && *index < n - 1) ++*index, changed = true;
        }
        if (value) {
            auto it = std::find(options.begin(), options.end(), *value);
            std::string next = options.back();  // a value not among the options becomes the last
            if (it != options.end()) {
                auto at = it - options.begin();
                // With options a, b, c and the value b, a step forward gives c, and another one
                // stays at c.
                next = options[size_t(std::clamp<std::ptrdiff_t>(at + direction, 0, n - 1))];
            }
            if (next != *value) *value = next, changed = true;
        }
        // The marquee below counts from this time, so a newly chosen long option starts from its
        // beginning.
        if (changed && change_time) *change_time = game_time;
    };
    bool stepped;
    if (icon_button(event, {x + 130, y - 7, z}, "icon-previous", {x + 135, y - 2, z}, stepped, {.corner = true})) {
        if (stepped) step(-1);
        return true;
    }
    if (icon_button(event, {x + 164 + W, y - 7, z}, "icon-next", {x + 168 + W, y - 2, z}, stepped, {.corner = true})) {
        if (stepped) step(+1);
        return true;
    }
    // An index outside the list shows an empty field instead of reading past the options.
    const bool valid_index = index && *index >= 0 && *index < n;
    std::string shown = value ? *value : valid_index ? options[size_t(*index)] : std::string();
    draw_marquee_text(shown, position, 28, W, change_time);
    for (int32_t i = 0; i < n; ++i) {
        const bool current = (valid_index && *index == i) || (value && *value == options[size_t(i)]);
        // One mark per option, with a gap of 2 between them: a field of 160 with four options
        // gives marks 38 wide, 40 apart. The lower bound of 1 keeps them visible in long lists.
        fill_box({x + 159 + float(i) * W / float(n), y - 10, z}, {std::max(W / float(n) - 2, 1.0f), 2},
                 current ? Colour{1, 1, 1, 0.5f} : Colour{0, 0, 0, 0.5f});
    }
    return false;
}

bool draw_checkbox(int32_t event, Vec3 position, std::string_view label, int32_t* value, void (*on_change)(),
                   float box_offset) {
    // A label that would run into its box is shrunk to end 8 units before it.
    const float room = box_offset - 8, width = plain_text_advance(label, 13, font_slot_regular);
    // Text width grows with size, so the ratio fits it in one step: a width of 150 with room for
    // 130 gives a size of about 11.3. The test on room keeps the size from becoming zero or
    // negative.
    const float size = width > room && room > 0 ? 13 * room / width : 13;
    draw_plain_text(position, size, {1, 1, 1, 0.9f}, label, {.max_chars = 28});
    reset_current_sprite();
    set_sprite_frame(ui_sprite("settings-checkbox-off"), 0, false);
    current_sprite.position = {position.x + box_offset, position.y - 7, position.z};
    Colour tint = white;
    if (hovered_area()) {
        bool released;
        if (press_or_release(event, released)) {
            if (released) {
                // Flipped before the callback runs, so the callback reads the new value. A nonzero
                // value other than 1 also turns into 0.
                if (value) *value = *value == 0 ? 1 : 0;
                if (on_change) on_change();
            }
            return true;
        }
        tint = left_button_down ? Colour{1, 1, 0.8f, 1} : Colour{1.3f, 1.3f, 1.2f, 1};
    }
    draw_sprite_top_left();
    if (value && *value != 0) {
        swap_frame(ui_sprite("settings-checkbox-on"));
        current_sprite.colour = tint;
        draw_sprite_top_left();
    }
    return false;
}

void draw_marquee_text(std::string_view text, Vec3 position, float field_offset, float field_width,
                       const double* start_time) {
    const Colour colour{1, 1, 1, 0.7f};
    // With the dropdown's offset of 28 this is position.x + 158, the left edge of the field it
    // draws; the two must move together.
    const float left = position.x + 130 + field_offset;
    const float centre = left + field_width / 2;
    const float width = plain_text_advance(text, 12, font_slot_regular);
    // Text that leaves at least 5 units free on both sides stands still in the middle.
    if (width + 10 <= field_width) {
        draw_plain_text({centre, position.y, position.z}, 12, colour, text, {.centred = true});
        return;
    }
    const float d = width + 10 - field_width;
    // A cycle of 1.2 at 0.2 per second lasts six seconds: one second of rest, then five of
    // scrolling, then a jump back to the start.
    const double p = std::fmod((game_time - (start_time ? *start_time : 0.0)) * 0.2, 1.2);
    // For a text of 150 in a field of 100, d is 60. The text's centre goes from 30 right of the
    // field's centre to 30 left of it, so its beginning and then its end come to rest 5 units
    // inside the field.
    const float x = centre + d / 2 - d * float(std::max(0.0, p - 0.2));
    // The clip in window fractions, through the current transform.
    const auto& m = current_transform.m;
    auto transformed_x = [&](float px) { return px * m[0][0] + m[3][0]; };
    const VirtualRect view = visible_virtual_rect();
    const float fa = (transformed_x(left + 2) - view.x) / view.w;
    const float fb = (transformed_x(left + field_width - 2) - view.x) / view.w;
    // The minimum and the absolute width keep the rectangle valid under a mirroring transform. It
    // clips sideways only, over the full window height, and has to be popped before returning.
    push_scissor_rect({std::min(fa, fb), 0, std::fabs(fb - fa), 1});
    draw_plain_text({x, position.y, position.z}, 12, colour, text, {.centred = true});
    pop_scissor_rect();
}

void draw_shadowed_text(Vec3 position, float size, Colour colour, std::string_view text, bool right_aligned) {
    // Measured with the bold font it is drawn in, so that the text ends exactly at the given
    // position.
    if (right_aligned) position.x -= plain_text_advance(text, size, font_slot_bold);
    // The shadow goes first, one unit right and down, so that the text covers it.
    draw_plain_text({position.x + 1, position.y - 1, position.z}, size, {0, 0, 0, 0.75f}, text,
                    {.slot = font_slot_bold});
    draw_plain_text(position, size, colour, text, {.slot = font_slot_bold});
}

// Both functions assign a fresh block, so either may be called repeatedly, and the assignment
// releases what the block held.
void init_rich_text_block(RichTextBlock& block) { block = RichTextBlock{}; }
void destroy_rich_text_block(RichTextBlock& block) { block = RichTextBlock{}; }
void make_float4(Float4& out, float x, float y, float z, float w) { out = {x, y, z, w}; }
void clear_float4(Float4& out) { out = {}; }
void copy_point(Vec3& out, const Vec3& in) { out = in; }
