// The game's start-up once the asset archive is open, shared by the windowed
// and the headless runs: settings, language, cursor, sounds, content tables,
// assets, music and news, in that order.
#pragma once

void start_up_after_pak();

// Reads "cursor.cur" through the asset sources and makes it the game cursor;
// fatal with "ASDN236A: Missing cursor file." or "ASDN236B: Error loading cursor file.".
void load_game_cursor();
