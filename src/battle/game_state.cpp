/*
 * Defines the globals that the game's other code shares through extern declarations.
 */
#include "battle/game_state.h"

GameState game_state;
int32_t game_mode = 0;
double battle_time_total = 0;
