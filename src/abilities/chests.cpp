#include "abilities/chests.h"

#include "abilities/coins.h"
#include "battle/battlefield_view.h"
#include "battle/game_state.h"
#include "battle/unit_movement.h"
#include "platform/random.h"

namespace {

// A tempered draw: the state steps as usual, the value goes through xorshift32.
double tempered_draw() {
    game_rng_state = rng_step(game_rng_state);
    uint32_t v = game_rng_state;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return double(v) / 4294967295.0;
}

}  // namespace

void drop_chest(int32_t gold, float scale) {
    GameState& g = game_state;
    const double u1 = tempered_draw(), u2 = tempered_draw();
    const double w = 960.0 * g.zoom, h = 540.0 * g.zoom;
    const double left = level_slot_x(slot_level()), centre = terrain_centre_y();
    Chest chest;
    chest.x = float(left + w * (0.66 + 0.10 * u1));
    chest.y = float(centre + h / 2 + 50);
    chest.ground = float(centre - h / 2 + h * (0.37 + 0.37 * u2));
    chest.gold = gold;
    chest.scale = scale;
    g.chests.push_back(chest);
}

void update_chests(double) {
    for (const Chest& chest : game_state.chests) spawn_coins_for_gold(chest.gold, chest.x, chest.ground);
    game_state.chests.clear();
}

void update_birds(double) {}
void clear_birds() { game_state.birds.clear(); }
