/*
 * Answers questions about a slot's stored saves by listing its revisions across the save folders
 * and reducing the list to the highest number or a count.
 */
#include "save_folder_fixture.h"

#include <algorithm>
#include <vector>

#include "progression/revision_store.h"
#include "progression/save_slots.h"

uint64_t newest_save_revision(uint64_t slot, SessionMode mode) {
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, save_file_name(slot, mode, ""), save_folders(""), false);
    uint64_t newest = 0;
    for (const RevisionEntry& e : entries) newest = std::max(newest, e.number);
    return newest;
}

size_t saves_written_after(uint64_t after, uint64_t slot, SessionMode mode) {
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, save_file_name(slot, mode, ""), save_folders(""), false);
    size_t count = 0;
    // Only folder 0 counts, or a save that also has a copy in the second folder would be counted
    // twice.
    for (const RevisionEntry& e : entries) count += e.folder == 0 && e.number > after;
    return count;
}
