#include "abilities/totem_events.h"

#include "battle/game_state.h"

void queue_totem_event(const TotemEvent& event) { game_state.totem_event_queue.push_back(event); }

void process_totem_events(double) {}
