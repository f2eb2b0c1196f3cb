// Progression operations the battle and the input handlers call. Provisional:
// missions are not built yet.
#pragma once
#include <cstdint>
#include <string>

#include "progression/achievements.h"
#include "progression/result_merges.h"

struct GameState;

// Provisional: no milestone raises an upgrade row yet.
void grant_milestone_unlocks(int32_t level);
// Whether a UnitKind is recruitable: orc warrior and shaman always, seven
// more once the player's unlock attribute of the kind is not 0. Provisional
// until the upgrades move here from the stand-ins.
bool is_unit_kind_unlocked(int32_t kind);
// Provisional: the features' new-or-seen states are not built yet.
void update_feature_seen_states(bool at_setup);
