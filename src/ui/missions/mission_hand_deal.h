// The start button of the mission picker: the picked cards become the
// mission's warband and the hands are dealt from it.
#pragma once

// Button callback (no user data). Picks are pool indexes taken in ascending
// order; one beyond the pool is skipped.
void deal_mission_hand(void* user = nullptr);
