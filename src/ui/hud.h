// The battle HUD's per-tick timers. Provisional: the HUD is not built yet.
#pragma once

// Per presented battle tick. Provisional: does nothing until the HUD is built.
void update_hud_timers(double dt);
