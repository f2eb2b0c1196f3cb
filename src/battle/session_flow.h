// Starting a session and going back to the title.
//
// Provisional: saves, levels and the battle are built by later work. Until
// then a session start only resets the game state and enters the battle, and
// the way back only resets it and shows the title again.
#pragma once
#include <cstdint>

// Starts a session on save slot `slot`; `new_game` starts it from scratch,
// otherwise the slot's save would be loaded. `trial` and `mission` are -1 for
// none. Enters game mode 1 with the battle playlist.
void start_session(int32_t slot, bool new_game, int32_t trial, int32_t mission);
// Back to game mode 0: the game state and the title flags reset, the title playlist.
void return_to_main_menu();
