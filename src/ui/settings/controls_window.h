// The controls and player-attributes window (overlay 9).
#pragma once
#include <cstdint>

bool draw_controls_window(int32_t event);
