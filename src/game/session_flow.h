// Sessions: one stretch of play on one save slot in normal, trial or mission
// mode. Starting one, going back to the title, quitting, the reset between
// sessions, the dark rebirth (prestige) and the level's set-up of the camp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "progression/session_actions.h"  // SessionStart

// Starts a session on save slot `slot` (0..2): a new game, or the slot's save
// continued (a slot that holds no save at all starts a new game).
void start_session(int32_t slot, const SessionStart& start);
// The normal-mode session of a slot with nothing carried in.
void start_normal_session(int32_t slot, bool new_game);
// Saves, leaves the battle for the title and resets the session.
void return_to_main_menu();
// Saves and asks the main loop to end (the program then exits with code 0).
// It returns: the caller's frame finishes, and the loop stops after it.
void quit_game();
// Empties the unit maps, destroys the three physics worlds, puts a fresh game
// state in place and creates the worlds anew.
void reset_session_state();
// The dark rebirth: the run's progress becomes blight, and the run starts over
// keeping only what outlives a rebirth.
void perform_prestige();
// The zoom, the chieftain's card, the camp units and the upgrade caps.
void setup_level_entities();
void give_starting_card();

// The minutes of gold earned while away: from the saved time to `now_seconds`
// (both seconds since 1970), 0 for a saved time in the future, at most a week.
int64_t offline_gold_minutes(int64_t now_seconds, int64_t last_played_seconds);
// The seed of a new game started without one (the title's "Play"): from the
// clock, so that games differ. Tests replace it to replay one game.
extern uint32_t (*new_game_seed)();
