// Floating combat texts. Provisional: a text is only recorded (value, place,
// size, style) in the game state's list; nothing moves, fades or draws it yet.
#pragma once
#include <cstdint>

struct FloatingText {
    int32_t kind = 0;
    double value = 0;
    float x = 0, y = 0;  // world pixels
    int32_t style = 0;   // 0 plain, 1 critical, 2 heal, 3 ability
    float life = 0;      // seconds
    float rise = 0;      // pixels
    uint32_t layer_mask = 1;
    float size = 12;
};

// A damage number. Provisional: records the text; like every effect it is
// skipped in headless runs and outside the last update of a frame.
void spawn_floating_text(double amount, float x, float y, float size, int32_t style);
// Provisional: records the text under the same rule.
void add_floating_text(const FloatingText& text);
