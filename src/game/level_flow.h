// Levels: starting one, noticing its end, settling it and moving on; the
// warpath's endless waves after a won level; the timed arrival that a
// summoning ring announces; level gold paid as chests.
//
// Levels are fought on a strip of fields, one view wide each; 20 fields make
// a terrain zone and the zones cycle through three terrains.
#pragma once
#include <cstdint>

#include "content/game_assets.h"  // Terrain

void start_level(int32_t level);
// Once per battle tick: ends the level (or the warpath wave) when one side is gone.
void check_level_cleared();
// `result` is the health fraction of the last hero check_level_cleared found.
void finish_level(bool won, double result);
// How the level ended, as the retreat needs it: after a loss whose result is
// shown, with the setting that goes back a level, hidden units linger 2 s.
struct LevelEndRetreat {
    bool won = false;
    bool show_result = false;
};
// Every remaining unit leaves the field.
void retreat_units_at_level_end(LevelEndRetreat end);
// The level panel's choice: clears the field and starts `level` (within 1 ..
// max_level, or any level from 1 with the free level choice).
void go_to_level(int32_t level);
// Leaves the warpath and starts `level`; the waves' gold falls as chests.
void switch_track_and_start_level(int32_t level);
// The next warpath wave, fought at `level`.
void start_warpath_wave(int32_t level);
// A chest with `gold`, and a second one on the player's double-chest chance.
void drop_reward_chests(int32_t gold, float scale);
void update_arrival_sequence(double dt);
// The portal of the timed arrival, fading in over the countdown and out at its end.
void draw_arrival_portal();

// The terrain of a level's zone: the zones go through the three in turn.
// Missions shift it by their seed.
Terrain terrain_index_for_level(int32_t level);
const char* terrain_key_for_index(Terrain index);
// The portal's alpha at a countdown.
float arrival_portal_alpha(float countdown);
