#include "battle/attribute_sources.h"

namespace {

struct PlayerDefault {
    int32_t kind;
    double value;
};

// The card-draw chances are stored as floats in the tables the player's
// values were first tuned with, so they keep their single-precision value.
constexpr PlayerDefault player_defaults[] = {
    {59, 5},    // power
    {70, 1},    // spell-damage-multiplier
    {71, 1},    // spell-regeneration-speed
    {72, 2},    // inferno-fire-rate
    {73, 10},   // player-fireball-damage
    {74, 1},    // player-fireball-attack-speed
    {75, 1},    // fireball-hit-enemy-units
    {81, 20},   // demonic-exactor-pickup-range
    {82, 80},   // demonic-exactor-movement-speed
    {83, 1},    // blight-gain-multiplier
    {94, double(0.15f)},  // rare-chance-per-card-draw
    {95, double(0.07f)},  // epic-chance-per-card-draw
    {96, double(0.03f)},  // legendary-chance-per-card-draw
    {98, 3},    // draw-card-count
    {99, 1},    // gold-gain
    {102, 1},   // upgrade-cost
    {103, 1},   // spawn-unit-multiplier
    {104, 5},   // critical-gold-drop-multiplier
    {107, 1}, {108, 1}, {109, 1}, {110, 1}, {111, 1}, {112, 1}, {113, 1},  // the "-upgrades-enhanced" kinds
    {114, 80},  // cursor-gold-pickup-range
    {115, 3},   // rage-stack-cap
    {118, 0.25},  // card-reroll-cost
};

}  // namespace

void reset_player_attribute_bases(AttributeValue* table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        table[i].contributions.clear();
        table[i].base = 0.0;
        table[i].value = 0.0;
    }
    for (const PlayerDefault& d : player_defaults) {
        if (size_t(d.kind) < count) {
            table[d.kind].base = d.value;
            table[d.kind].value = d.value;
        }
    }
}
