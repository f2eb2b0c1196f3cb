// The headless pages are templates in the archive ("analysis_report.html",
// "multi_run_report.html") with slots written "@@name@@" that the program
// fills in.
#pragma once
#include <span>
#include <string>
#include <string_view>

struct PageSlot {
    std::string_view slot;  // "@@name@@"
    std::string_view text;  // what takes its place
};

// `page_template` with each slot replaced by its text, the slots found in the
// order given (a slot may be listed again for its next place). One pass over
// the template: text filled in is never searched for slots. False, with no
// page, when a slot is missing.
bool fill_page_slots(std::string& page, std::string_view page_template, std::span<const PageSlot> slots);
