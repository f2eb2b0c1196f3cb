/*
 * Fills the table of session and level functions, so that callers can reach them through pointers
 * without including the game headers.
 */
#include "progression/session_actions.h"

#include "game/level_flow.h"
#include "game/session_flow.h"

constinit SessionActions session_actions = {
    .start_session = start_session,
    .start_normal_session = start_normal_session,
    .return_to_main_menu = return_to_main_menu,
    .quit_game = quit_game,
    .perform_prestige = perform_prestige,
    .go_to_level = go_to_level,
    .switch_track_and_start_level = switch_track_and_start_level,
};
