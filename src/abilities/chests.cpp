#include "abilities/chests.h"

#include "abilities/coins.h"
#include "battle/battlefield_view.h"
#include "battle/game_state.h"
#include "battle/unit_movement.h"
#include "platform/random.h"

void drop_chest(int32_t gold, float scale) {
    GameState& g = game_state;
    const double u1 = game_random_tempered(), u2 = game_random_tempered();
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
