// Provisional (see the header).
#include "progression/slot_summary_standin.h"

std::map<uint64_t, SlotSummary> slot_summaries;

void refresh_slot_summaries() {
    // The subscript creates the three keys on the first call and resets them on later ones.
    for (uint64_t slot = 0; slot < 3; ++slot) slot_summaries[slot] = SlotSummary{};
}

bool delete_save_slot(uint64_t, const std::string&) {
    refresh_slot_summaries();
    return true;
}
