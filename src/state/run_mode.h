// Flags of the kind of run in progress that the simulation itself reads.
#pragma once
#include <cstdint>

// A battle-suite fight is running: no fight is judged (levels do not end),
// the auto-player rests, and the juggernauts' detonations are counted.
extern bool battle_suite_active;
extern int32_t suite_detonations;
