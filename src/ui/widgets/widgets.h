// The widget kit: immediate-mode controls that draw themselves, hit-test the
// mouse against what they drew and act, all in one call per event. A press
// over a control plays the click sound and is consumed; its action runs on a
// release over it. The one state kept between calls is the dragged slider.
//
// Positions are virtual units (y up, z the depth layer, smaller in front).
// Sprites are looked up by name once found and kept for the program's life;
// a missing name draws nothing and is never hovered.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/rich_text.h"
#include "render/sprite_atlas.h"

enum SliderId : int32_t {
    slider_none = 0,
    slider_master_volume = 1,
    slider_music_volume = 2,
    slider_effects_volume = 3,
    slider_ambient_volume = 4,
    slider_intro_volume = 5,
};

// The slider taken hold of by a press on its thumb, until the next left release.
struct HeldSlider {
    int32_t id = slider_none;
    int32_t start_mouse_x = 0;  // window pixels
    float start_value = 0;
};
extern HeldSlider held_slider;

// A colour or a rectangle.
struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

using ButtonCallback = void (*)(void* user);

// The atlas animation of that name, or an empty one.
const SpriteAnimation& ui_sprite(const char* name);
int32_t ui_click_sound();
void play_click_sound();

// A nine-slice panel of `animation` stretched to `size`, centred on
// `centre`, drawn in white (the frames of windows, dialogs and menus).
// A plain filled rectangle by its lower-left corner.
void fill_box(Vec3 corner, Vec2 size, Colour colour);
void draw_centred_panel(const SpriteAnimation& animation, float border, Vec3 centre, Vec2 size);

// How a text button is drawn and whether it answers; a call names only what
// differs from a plain, live button.
struct ButtonOptions {
    float alpha = 1;           // of the frame and the label
    bool enabled = true;       // false: drawn, but never hovered or pressed
    bool highlighted = false;  // drawn hovered, as the selected tab or language is
    uint32_t glyph_limit = 0;  // a label of more code points shrinks to fit; 0: no limit
};
// Centred text button; a nine-slice "game-menu-item-*" stretched to `size`.
bool draw_button(int32_t event, Vec3 position, Vec2 size, std::string_view label, ButtonCallback callback, void* user,
                 ButtonOptions options = {});
// Centred; hit-tested at its natural size whatever the scale.
bool draw_close_button(int32_t event, Vec3 position, float scale, bool enabled, ButtonCallback callback, void* user);
// The button of a confirmation dialog that a release chose.
enum DialogChoice : int32_t { dialog_choice_none = 0, dialog_choice_back = 1, dialog_choice_confirm = 2 };
struct ConfirmDialogOptions {
    bool interactive = true;  // false: drawn, but its buttons neither light up nor answer
    bool hide_frame = false;  // the text and buttons only, over a frame the caller draws
};
// Centred box with the text and a back and a confirm button; writes the
// choice through `result` on a release. The box itself consumes nothing.
bool draw_confirm_dialog(int32_t event, Vec3 position, RichTextBlock& block, std::string_view confirm_label,
                         std::string_view back_label, DialogChoice* result, ConfirmDialogOptions options = {});
// Which side of its anchor a tooltip box opens to.
enum TooltipSide : int32_t { tooltip_right = 0, tooltip_above = 1, tooltip_left = 2, tooltip_below = 3 };

// Lower-left corner of a w x h box at `anchor` on the `placement` side of it
// (`unplaced`: the anchor itself), kept 8 units inside the view and under the
// battle's currency bar.
Vec2 tooltip_box_corner(Vec2 anchor, Vec2 box, TooltipSide placement, bool unplaced);
// The highest a tooltip spanning x = left .. right may reach, `margin` under
// the view's top edge: in battle, where the currency bar stands across the
// top's middle, a box reaching over that span stays under the bar instead.
float tooltip_top_limit(float left, float right, float margin);
// A tooltip box lies this much in front of the depth it is asked for: in
// front of its own panel and of an onboarding parchment laid on that panel.
inline constexpr float tooltip_lift = 0.01f;
// Draws the box with the block inside; never consumes. Returns the text extent.
Vec2 draw_tooltip_box(RichTextBlock& block, Vec3 anchor, TooltipSide placement, bool unplaced);
// Lower-left anchored label, track and thumb. A press on the thumb takes hold
// of the slider (no click sound); drag_active_slider moves it.
bool draw_slider(int32_t event, Vec3 position, std::string_view label, float track_offset, float* value,
                 int32_t slider_id);
// On every mouse move: the held slider's value from the travel since the press.
void drag_active_slider();
// Centred previous/next buttons and "page-number"; pages are 1-based.
bool draw_pager(int32_t event, Vec3 position, bool enabled, int32_t page_count, int32_t* page);
struct ArrowButtonOptions {
    float rotation = 0;  // radians
    float scale = 1;
    bool enabled = true;  // false: drawn, but never hovered or pressed
};
// Centred "icon-next" (rotate it for a previous arrow); steps *index within 0..maximum.
bool draw_arrow_button(int32_t event, Vec3 position, int32_t step, int32_t maximum, int32_t* index,
                       ArrowButtonOptions options = {});
bool scroll_with_wheel(int32_t event, Vec2 corner, Vec2 size, bool enabled, int32_t maximum, int32_t* index);
void draw_key_hint(int32_t action, Vec3 position, float alpha, bool active);
void draw_keycap(std::string_view label, Vec3 position, float alpha, bool active);
// The option selector: steps through the options with two arrows. Either
// pointer may be null; the index is handled first.
bool draw_dropdown(int32_t event, Vec3 position, std::string_view label, const std::vector<std::string>& options,
                   int32_t* index, std::string* value, double* change_time);
bool draw_checkbox(int32_t event, Vec3 position, std::string_view label, int32_t* value, void (*on_change)(),
                   float box_offset);
// Text centred in a field from x + 130 + offset; too wide, it scrolls to and fro.
void draw_marquee_text(std::string_view text, Vec3 position, float field_offset, float field_width,
                       const double* start_time);
void draw_shadowed_text(Vec3 position, float size, Colour colour, std::string_view text, bool right_aligned);

void init_rich_text_block(RichTextBlock& block);
void destroy_rich_text_block(RichTextBlock& block);
void make_float4(Float4& out, float x, float y, float z, float w);
void clear_float4(Float4& out);
void copy_point(Vec3& out, const Vec3& in);
