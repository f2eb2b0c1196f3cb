// What the dark rebirth (prestige) pays in blight. Plain arithmetic on the
// game state, so the panels that show it and the auto-player that weighs it
// need nothing of the session flow that performs the rebirth.
#pragma once
#include <cstdint>

// The blight a rebirth pays before the player's multiplier.
double prestige_blight_base(int32_t max_level, double run_gold);
// The blight a rebirth would pay now: the base times the player's blight-gain
// multiplier, rounded half away from zero. The panels show what
// perform_prestige credits.
double prestige_blight_gain();
