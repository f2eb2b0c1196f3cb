// Contextual tips: once per presented battle frame the first tip row whose
// context is on screen and whose trigger holds is queued as an onboarding
// message and marked as shown for good (game_state.ui.tip_shown_flags, saved).
#pragma once
#include <cstdint>

// Nothing while the tutorial is switched off. Saves after marking a tip.
void update_tips();
// Queues tip row `row` as an onboarding message that lasts until dismissed.
void show_tip(int32_t row);
