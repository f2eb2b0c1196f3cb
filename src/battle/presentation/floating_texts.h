// Floating combat texts: numbers and words that rise over the battlefield and
// fade. Producers hand a text to add_floating_text, which lifts older texts
// near the same spot so numbers do not pile up; the battle tick ages them
// while presenting.
#pragma once
#include <cstdint>
#include <string>

#include "render/fonts.h"
#include "state/battle_records.h"

// Applies the push-up rule and appends a copy. Texts are presentation only:
// nothing is added headless, nor in fast simulation outside a frame's last update.
void add_floating_text(const FloatingText& text);
// A combat number on the battlefield: life 0.6 s, rising 20 px.
void spawn_floating_text(double amount, float x, float y, float depth, NumberStyle variant);
// Draws the texts whose layer mask shares a bit with `layer_mask`
// (floating_text_battlefield, floating_text_base_camp), risen and faded by their age.
void draw_floating_texts(int32_t layer_mask);

// What a text shows now and how: its string, colour, size, font slot, the
// height it has risen to and its opacity.
struct FloatingTextLook {
    std::string text;
    float r = 1, g = 1, b = 1;
    float size = 16;
    FontSlot slot = font_slot_regular;
    float y = 0;
    float alpha = 1;
};
FloatingTextLook floating_text_look(const FloatingText& text);
