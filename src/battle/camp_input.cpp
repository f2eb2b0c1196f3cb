// Provisional: no camp units exist yet.
#include "battle/camp_input.h"

#include "battle/game_state.h"
#include "platform/app.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"

// The bodies are empty, so input handlers can call them at any time and no state changes.
void build_field_collision() {}

void clear_unit_selection() {}
void select_nearest_unit() {}
void select_camp_unit_near(Vec2, float) {}
void drop_dragged_camp_units() {}
