// The per-unit update. Provisional: only the reveal hook the hits call.
#pragma once

struct Unit;

// A hidden assassin that is hit or comes into range shows itself.
// Provisional: nothing hides yet.
inline void on_enter_attack_range(Unit& /*unit*/) {}
