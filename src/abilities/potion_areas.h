// Lingering potion pools left by thrown flasks. While a pool lasts it pulses
// every half second on the walking units in it: it heals or hastens allies,
// slows enemies, or turns an enemy into a rooted gold statue. After its
// duration it plays its end animation once and goes.
#pragma once
#include <cstdint>
#include <limits>

struct Unit;

inline constexpr int32_t potion_heal = 1;
inline constexpr int32_t potion_haste = 2;
inline constexpr int32_t potion_slow = 3;
inline constexpr int32_t potion_midas = 4;

struct PotionArea {
    int32_t kind = 0;  // potion_heal .. potion_midas; other kinds pulse without effect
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

// Ages the pools, pulses those due and drops those whose end animation is over.
void update_potions(double dt);
// One pulse of `pool` on `unit`; false only without a pool.
bool apply_potion_pulse(Unit& unit, const PotionArea* pool);
// The pools with their start, loop and end animations.
void draw_potion_impacts();
