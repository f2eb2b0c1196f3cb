// The auto-player's army: which warband cards fight and where they stand.
// The power budget is spent greedily on score per cost, the first unit of
// each kind earning a bonus so the army stays mixed; as many totems as were
// active before (at least one) follow; the chosen cards line up in one column.
#pragma once
#include <cstdint>

// Rebuilds the whole plan from the current warband and camp: sets the cards'
// active flags and camp positions and the camp units' active flags, and marks
// current_run.cards_changed when any card's flag or position moved. Cards on
// the sacrifice altar, and cards whose camp unit is not standing in the camp
// yet, keep out of it.
void auto_plan_army();

// The column's place of the j-th of n members (j from 1) at `zoom`.
float army_column_y(float zoom, int32_t j, int32_t n);
