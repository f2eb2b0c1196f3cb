// The prestige tree screen of the HUD's prestige view.
#pragma once
#include <cstdint>

bool draw_prestige_tree(int32_t event);
// Button callback: back to the last vendor view.
void return_to_previous_view(void* user);
