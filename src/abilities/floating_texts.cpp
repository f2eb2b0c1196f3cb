/*
 * Records short-lived texts in game_state.floating_texts and draws them rising and fading as their
 * age nears their life. Adding a text also pushes older ones nearby, so numbers at one spot do not
 * pile up. Look and wording are worked out from kind and variant at each draw, not stored.
 */
#include "abilities/floating_texts.h"

#include <algorithm>
#include <cmath>

#include "battle/game_state.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/strings.h"
#include "render/fonts.h"

namespace {

// How high the text stands now: its rise follows the square root of its age.
float shown_height(const FloatingText& text) {
    if (text.life <= 0) return text.y;
    return text.y + text.rise * std::sqrt(std::clamp(text.age / text.life, 0.0f, 1.0f));
}

}  // namespace

void add_floating_text(const FloatingText& text) {
    if (headless_mode || (updates_per_frame > 0 && !last_update_of_frame)) return;
    for (FloatingText& older : game_state.floating_texts) {
        const float dx = std::abs(older.x - text.x);
        if (dx > 40) continue;
        if (text.y > shown_height(older)) continue;
        // The push falls off linearly with sideways distance: 18 at 0 px, 13.5 at 10 px, nothing
        // at 40 px. Only older texts level with the new one or above it get here, and it adds up
        // over several new texts.
        const float push = (1 - dx / 40) * 18;
        if (push > 0) older.push += push;
    }
    game_state.floating_texts.push_back(text);
}

void spawn_floating_text(double amount, float x, float y, float depth, int32_t variant) {
    FloatingText text;
    text.kind = 0;
    text.variant = variant;
    text.amount = amount;
    text.life = 0.6f;
    text.rise = 20;
    text.x = x;
    text.y = y;
    text.depth = depth;
    add_floating_text(text);
}

FloatingTextStyle floating_text_style(const FloatingText& text) {
    FloatingTextStyle style;
    // Kind is tested before variant: kind 3 shows its own string and kind 1 ignores the variant. A
    // variant other than 1 to 3 keeps the default look with the bare number.
    if (text.kind == 3) {
        style.text = text.text;
        return style;
    }
    const std::string number = format_number_short(text.amount, 2);
    style.text = number;
    if (text.kind == 1) {
        style = {"+" + number, 226 / 255.0f, 197 / 255.0f, 46 / 255.0f, 15, 0};
    } else if (text.variant == 1) {
        style = {number + "!", 246 / 255.0f, 32 / 255.0f, 16 / 255.0f, 22, 1};
    } else if (text.variant == 2) {
        style = {"+" + number, 246 / 255.0f, 1, 150 / 255.0f, 15, 0};
    } else if (text.variant == 3) {
        style = {number, 0, 1, 0, 16, 0};
    }
    return style;
}

void draw_floating_texts(int32_t layer_mask) {
    for (const FloatingText& text : game_state.floating_texts) {
        if (!(text.layer_mask & layer_mask)) continue;
        const float f = text.life > 0 ? text.age / text.life : 1.0f;
        const float y = text.y + text.rise * std::sqrt(std::clamp(f, 0.0f, 1.0f));
        // The fade is slow at first and quick at the end: at three quarters of its life a text
        // still has half its opacity. A life of zero or less counts as fully aged and so
        // invisible.
        const float a = std::sqrt(std::clamp(1 - f, 0.0f, 1.0f));
        const FloatingTextStyle style = floating_text_style(text);
        // The shadow goes first so that the coloured text covers it; its opacity is tied to the
        // text's, so both vanish together.
        draw_plain_text({text.x + 1, y + 1, text.depth}, style.size, {0, 0, 0, 0.4f * a}, style.text, true, true, nullptr,
                        0, style.slot);
        draw_plain_text({text.x, y, text.depth}, style.size, {style.r, style.g, style.b, a}, style.text, true, true,
                        nullptr, 0, style.slot);
    }
}
