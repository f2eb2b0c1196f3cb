// Enemy waves and boss reinforcements. Provisional: no reinforcements are
// called yet.
#pragma once

struct Unit;

inline void boss_stage_reinforcements(Unit& /*victim*/) {}
