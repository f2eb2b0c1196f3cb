// The game's own steps, for tests of the layers below the game that fight a
// real level of a game started headless (reproducible_battle.h): a level
// started as the level flow starts one, the battle ticked as the headless
// runner ticks it, and the game left behind at the end.
#pragma once
#include <cstdint>

// Starts `level` of the running session: the field is set up and the placed
// cards of the warband are deployed.
void start_game_level(int32_t level);
// One tick of the battle in its fixed order, the physics worlds stepped last.
void run_battle_tick(double dt);
// Frees the session's records and physics worlds, leaves headless mode and
// closes the archive: what start_up_headless_from_archive and a started game
// made is undone.
void leave_headless_game();
