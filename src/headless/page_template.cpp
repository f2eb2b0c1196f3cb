/*
 * Copies the template piece by piece behind a cursor that moves past each slot found, so a slot
 * listed out of order counts as missing.
 */
#include "headless/page_template.h"

bool fill_page_slots(std::string& page, std::string_view page_template, std::span<const PageSlot> slots) {
    page.clear();
    // An upper bound, since the slot names are counted too.
    size_t filled_size = page_template.size();
    for (const PageSlot& slot : slots) filled_size += slot.text.size();
    page.reserve(filled_size);
    size_t at = 0;
    for (const PageSlot& slot : slots) {
        const size_t found = page_template.find(slot.slot, at);
        if (found == std::string_view::npos) {
            page.clear();
            return false;
        }
        page.append(page_template, at, found - at);
        page += slot.text;
        at = found + slot.slot.size();
    }
    page.append(page_template, at);
    return true;
}
