/*
 * Passes level starts and battle ticks to the game's own functions and takes a headless session
 * down.
 */
#include "game_steps.h"

#include "battle/units/unit_movement.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/asset_pak.h"

void start_game_level(int32_t level) { start_level(level); }

void run_battle_tick(double dt) { battle_tick(dt); }

void leave_headless_game() {
    // Goes first, while the bodies' worlds still exist.
    reset_session_state();  // frees the unit bodies' records
    destroy_physics_worlds();
    headless_mode = false;
    close_asset_paks();
}
