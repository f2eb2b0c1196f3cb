// Provisional: the summaries of the three save slots for the save-slot screen.
// The game save format is not built yet, so no slot can be read and every
// slot summarises as empty; deleting a slot only refreshes the summaries.
// The save-slot work replaces this module.
#pragma once
#include <cstdint>
#include <limits>
#include <map>
#include <string>

// The header values of a slot's normal save file.
struct SlotSummary {
    uint64_t level = std::numeric_limits<uint64_t>::max();  // the maximum: no usable save
    int32_t dark_rebirth_count = -1;                         // -1: none
    std::string mod_id;
    std::string mod_title;
};
// Slot (0..2) -> its summary; only as fresh as the last refresh.
extern std::map<uint64_t, SlotSummary> slot_summaries;

void refresh_slot_summaries();
bool delete_save_slot(uint64_t slot, const std::string& custom_name);
