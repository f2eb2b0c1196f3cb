/*
 * Fans one event out to the placed totems of its kind; with none placed, nothing is queued.
 */
#include "battle/units/totem_event_queue.h"

#include <cstdint>
#include <vector>

#include "content/game_content.h"
#include "state/game_state.h"

void queue_totem_event(const TotemEvent& event) {
    // The kind indexes both lookups below, so an out-of-range one is dropped first.
    if (event.kind < 0 || event.kind >= totem_kind_count) return;
    const std::vector<int64_t>& totems = game_state.placed_totems[size_t(event.kind)];
    const bool immediate = game_content.totem_definitions[size_t(event.kind)].immediate_first_activation != 0;
    for (size_t i = 0; i < totems.size(); ++i) {
        TotemEvent copy = event;
        copy.totem_id = totems[i];
        copy.to_front = i == 0 && immediate;
        // Delays do not add up: three totems of an immediate kind get 0, 0.25 and 0.25.
        copy.delay = copy.to_front ? 0 : 0.25;
        game_state.totem_event_queue.push_back(copy);
    }
}
