// Putting a totem event on the waiting queue only records it in the game
// state; the totems' effects run later, when the abilities work through the
// schedule. So the battle queues its own events (a hit, a death, a status)
// without calling up into the abilities.
#pragma once

struct TotemEvent;

// One copy per placed totem of the event's kind onto the waiting queue; the
// first copy of an immediate kind goes to the schedule's front with no delay.
void queue_totem_event(const TotemEvent& event);
