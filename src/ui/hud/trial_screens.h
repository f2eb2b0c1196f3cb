// The trial list, the trial dialogs and the in-trial panel.
#pragma once
#include <cstdint>

bool draw_trials_screen(int32_t event);
bool draw_trial_in_progress_dialog(int32_t event);
bool draw_trial_completed_dialog(int32_t event);
bool draw_trial_panel(int32_t event);
