// Floating combat texts: numbers and words that rise over the battlefield and
// fade. The battle tick ages them while presenting. Provisional: nothing adds
// or draws them yet.
#pragma once
#include <cstdint>
#include <string>

struct FloatingText {
    int32_t kind = 0;     // 0 number, 1 gold, 3 text
    int32_t variant = 0;  // a number's style: 0 plain, 1 critical, 2 healing, 3 green
    double amount = 0;
    std::string text;
    float age = 0;         // seconds since creation
    float life = 0;        // seconds until removal
    float rise = 0;        // pixels risen over the whole life
    int32_t layer_mask = 1;  // 1 battlefield, 2 base camp
    float x = 0, y = 0;    // world pixels, y up
    float depth = 12;
    float push = 0;        // pixels still to be added to y by newer texts below
};

// Provisional: adds nothing until floating texts are built.
void add_floating_text(const FloatingText& text);
