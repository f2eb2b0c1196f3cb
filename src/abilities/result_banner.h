// The victory or defeat banner of a level's end. Provisional: the named
// effect spawners are not built yet; no banner shows and no stinger plays.
#pragma once

void spawn_result_banner(bool won, bool level_change_pending);
