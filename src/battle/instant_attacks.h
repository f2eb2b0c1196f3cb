// Instant strikes. Provisional: an instant attack hits nothing yet.
#pragma once

struct Unit;

inline void perform_instant_attack(Unit& /*unit*/, Unit& /*target*/) {}
