#include "abilities/floating_texts.h"

#include <algorithm>
#include <cmath>

#include "battle/game_state.h"
#include "platform/app.h"
#include "platform/frame_driver.h"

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
