// The game's start-up once the asset archive is open, shared by the windowed
// and the headless runs: settings, language, cursor, sounds, content tables,
// assets, music and news, in that order.
#pragma once
#include <cstdint>

#include "content/game_assets.h"  // Terrain

void start_up_after_pak();

// Windowed runs, right after the archive opens: reads the files whose decoding
// takes longest and decodes them on worker threads while the window and the
// renderer are set up. start_up_after_pak takes the results where it loads
// those files and reports their failures there, as it does without this.
void start_early_asset_decoding();

// Reads "cursor.cur" through the asset sources and makes it the game cursor;
// fatal with "ASDN236A: Missing cursor file." or "ASDN236B: Error loading cursor file.".
void load_game_cursor();

// The terrain whose ambient bed is playing (-1 none yet). Changing terrain
// starts the bed of the new one: the forest for the springlands, winter
// otherwise. The title screen counts as the wastelands.
extern int32_t ambient_terrain;
void play_terrain_ambient(Terrain terrain);
