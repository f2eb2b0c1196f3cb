#include "abilities/floating_texts.h"

#include "battle/game_state.h"
#include "platform/app.h"

void add_floating_text(const FloatingText& text) {
    if (headless_mode || !last_update_of_frame) return;
    game_state.floating_texts.push_back(text);
}

void spawn_floating_text(double amount, float x, float y, float size, int32_t style) {
    FloatingText text;
    text.value = amount;
    text.x = x;
    text.y = y;
    text.size = size;
    text.style = style;
    text.life = 0.6f;
    text.rise = 40;
    add_floating_text(text);
}
