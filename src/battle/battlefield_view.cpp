/*
 * Picks the zone's terrain in modes 1 and 2 while hud_view is nonzero, and the wastelands
 * otherwise.
 */
#include "battle/battlefield_view.h"

#include "battle/game_state.h"
#include "content/game_content.h"

TiledMap& current_terrain_map() {
    const bool battle_view = (game_mode == 1 || game_mode == 2) && game_state.ui.hud_view != 0;
    return game_content.terrain_maps[battle_view ? game_state.terrain_key : std::string("om-terrain-wastelands")];
}

double stereo_pan_for_x(float) { return 0.0; }
