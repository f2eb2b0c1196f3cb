// The game's start-up once the asset archive is open, shared by the windowed
// and the headless runs: settings, language, cursor, sounds, content tables,
// assets, music and news, in that order.
#pragma once

void start_up_after_pak();
