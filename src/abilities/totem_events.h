// Totem events: what a trigger hands to the totems, and the queue that
// schedules them. Provisional: queue_totem_event only appends the event to
// the waiting queue; the schedule that copies it per placed totem and runs it
// is not built yet.
#pragma once
#include <cstdint>

struct TotemEvent {
    int32_t kind = 0;       // totem kind 0..35
    int64_t source_id = 0;  // the unit the effect concerns; 0 none
    double amount = 0;      // the effect's base value
    float x = 0, y = 0;     // battlefield pixels
    double delay = 0;       // seconds after the entry ahead of it has run
    int64_t totem_id = 0;   // the totem that carries out this copy
    bool to_front = false;
};

void queue_totem_event(const TotemEvent& event);
// Provisional: runs nothing; the events stay on the waiting queue.
void process_totem_events(double dt);
