// Provisional: the level flow is not built yet.
#include "battle/level_flow.h"

#include <algorithm>

#include "battle/game_state.h"

void start_level(int32_t level) { game_state.current_level = std::max(level, 1); }
void check_level_cleared() {}
void update_arrival_sequence(double) {}
