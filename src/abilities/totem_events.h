// Totem events: what a trigger hands to the totems, and the schedule that
// runs them. An event becomes one copy per placed totem of its kind; the
// copies run one after another a quarter of a second apart on one shared
// schedule, so a field of totems fires as a visible chain.
#pragma once
#include <cstdint>

#include "battle/units/totem_event_queue.h"
#include "state/ability_records.h"

// Refills placed_totems from the live totem units, in ascending id order.
void rebuild_totem_lists();
// Moves the waiting copies into the schedule and runs those that come due in
// `dt`; time left when the schedule runs empty is dropped.
void process_totem_events(double dt);
// False while `timer` is above 0; otherwise sets it to the cooldown shortened
// by the first placed totem's cooldown efficiency and returns true (false,
// timer untouched, when no totem of the kind is placed).
bool totem_cooldown_gate(TotemKind kind, double cooldown, float& timer);
