// Lingering potion pools left by flasks. Provisional: the record is complete,
// but nothing updates, pulses or draws the pools yet.
#pragma once
#include <cstdint>
#include <limits>

struct PotionArea {
    int32_t kind = 0;  // 1 heal, 2 haste, 3 slow, 4 Midas; others pulse without effect
    float x = 0, y = 0;
    float angle = 0;  // radians
    float tint[4] = {1, 1, 1, 1};
    float age = 0;
    float pulse_timer = std::numeric_limits<float>::infinity();  // pulses at its first update
    float radius = 0;    // px
    float duration = 0;  // s
    int64_t source_card_id = -1;
    double amount = 0;  // health a pulse (kind 1)
    double value = 1;   // multiplier a pulse (kinds 2 and 3)
};

// Provisional: no pools exist yet.
void update_potions(double dt);
