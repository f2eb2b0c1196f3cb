/*
 * Each text keeps its starting height, and its shown height and opacity are worked out from age
 * and life when asked for. add_floating_text compares a new text with the shown heights of the
 * stored ones before appending it to game_state.floating_texts, and drawing walks that same list.
 * Nothing here ages or removes a text.
 */
#include "battle/presentation/floating_texts.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/strings.h"
#include "render/fonts.h"
#include "state/game_state.h"

namespace {

// How high the text stands now: its rise follows the square root of its age.
float shown_height(const FloatingText& text) {
    if (text.life <= 0) return text.y;
    // The rise is quick at first: at a quarter of its life a text has covered half of it.
    return text.y + text.rise * std::sqrt(std::clamp(text.age / text.life, 0.0f, 1.0f));
}

}  // namespace

void add_floating_text(const FloatingText& text) {
    if (headless_mode || (updates_per_frame > 0 && !last_update_of_frame)) return;
    for (FloatingText& older : game_state.floating_texts) {
        const float dx = std::abs(older.x - text.x);
        if (dx > 40) continue;
        // Larger y is higher, so only texts at or above the new one are pushed; those below are
        // left alone.
        if (text.y > shown_height(older)) continue;
        // The push fades with sideways distance: 18 at the same x, 13.5 at 10 px and 0 at 40 px.
        // Several new texts add up.
        const float push = (1 - dx / 40) * 18;
        if (push > 0) older.push += push;
    }
    // Appended after the loop, so the new text does not push itself.
    game_state.floating_texts.push_back(text);
}

void spawn_floating_text(double amount, float x, float y, float depth, NumberStyle variant) {
    FloatingText text;
    text.kind = FloatingTextKind::number;
    text.variant = variant;
    text.amount = amount;
    text.life = 0.6f;
    text.rise = 20;
    text.x = x;
    text.y = y;
    text.depth = depth;
    add_floating_text(text);
}

FloatingTextLook floating_text_look(const FloatingText& text) {
    FloatingTextLook look;
    const std::string number = format_number_short(text.amount, 2);
    // Plain words keep the look's default white and size; gold is tested before the number styles,
    // so its variant has no effect.
    if (text.kind == FloatingTextKind::text) look.text = text.text;
    else if (text.kind == FloatingTextKind::gold) look = {"+" + number, 226 / 255.0f, 197 / 255.0f, 46 / 255.0f, 15};
    else if (text.variant == NumberStyle::critical)
        look = {number + "!", 246 / 255.0f, 32 / 255.0f, 16 / 255.0f, 22, font_slot_bold};
    else if (text.variant == NumberStyle::healing) look = {"+" + number, 246 / 255.0f, 1, 150 / 255.0f, 15};
    else if (text.variant == NumberStyle::green) look = {number, 0, 1, 0, 16};
    else look.text = number;
    // A text without a life counts as finished, which makes it fully transparent and avoids a
    // division by 0.
    const float f = text.life > 0 ? text.age / text.life : 1.0f;
    look.y = text.y + text.rise * std::sqrt(std::clamp(f, 0.0f, 1.0f));
    // The fade is slow at first: half the opacity is left at three quarters of the life.
    look.alpha = std::sqrt(std::clamp(1 - f, 0.0f, 1.0f));
    return look;
}

void draw_floating_texts(int32_t layer_mask) {
    for (const FloatingText& text : game_state.floating_texts) {
        if (!(text.layer_mask & layer_mask)) continue;
        const FloatingTextLook look = floating_text_look(text);
        const float a = look.alpha;
        // The shadow is drawn first at the same depth, so the coloured text lies over it, and it
        // fades with the text.
        draw_plain_text({text.x + 1, look.y + 1, text.depth}, look.size, {0, 0, 0, 0.4f * a}, look.text,
                        {.centred = true, .lowered = true, .slot = look.slot});
        draw_plain_text({text.x, look.y, text.depth}, look.size, {look.r, look.g, look.b, a}, look.text,
                        {.centred = true, .lowered = true, .slot = look.slot});
    }
}
