// Totem triggers fired by hits, deaths and attacks. Provisional: the totem
// effects are not built yet, so the triggers queue nothing and the activation
// beams show nothing.
#pragma once
#include <cstdint>

struct Unit;

inline void trigger_totems_on_hit(Unit& /*attacker*/, Unit& /*victim*/, double /*amount*/) {}
// `killer_id` 0: no killer.
inline void trigger_totems_on_death(int64_t /*killer_id*/, Unit& /*unit*/) {}
inline void show_totem_kind_activation(int32_t /*totem_kind*/, float /*x*/, float /*y*/) {}
// The effect of one scheduled totem activation; `source` may be null.
// Provisional: no effect does anything yet.
void run_totem_effect(int32_t kind, Unit& totem, Unit* source, double amount, float x, float y);

// Low-health triggers, the last-stand countdown and the healing aura of one unit.
void update_unit_totem_triggers(Unit& unit, double dt);
