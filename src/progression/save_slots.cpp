#include "progression/save_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fatal_error.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/store.h"
#include "progression/game_save.h"
#include "progression/progression_services.h"
#include "progression/revision_store.h"
#include "progression/save_stream.h"
#include "state/game_state.h"

std::map<uint64_t, SlotSummary> slot_summaries;

namespace {

constexpr int32_t tag_magic = 10;
constexpr int32_t tag_version = 11;
constexpr int32_t tag_mod_id = 13;
constexpr int32_t tag_mod_title = 14;
constexpr int32_t tag_highest_level = 20;
constexpr int32_t tag_dark_rebirth_count = 27;

const char* session_suffix(SessionMode mode) {
    switch (mode) {
    case SessionMode::trial: return "_challenge";
    case SessionMode::mission: return "_mission";
    default: return "";
    }
}

// What a save taken during a warpath holds: the game back on the normal
// track at the level reached, with the warpath's chests still to drop.
void leave_warpath_for_save(GameState& state) {
    state.max_level = std::max(state.max_level, state.current_level);
    for (int32_t gold : state.warpath_wave_golds)
        if (gold > 0) state.pending_chest_gold.push_back(gold);
    state.warpath_ally_deaths = state.level_ally_deaths = 0;
    state.warpath_active = false;
    state.warpath_start_level = 0;
    state.warpath_waves = state.warpath_wave_gold = 0;
    state.warpath_wave_golds.clear();
}

}  // namespace

std::string save_file_name(uint64_t slot, SessionMode mode, const std::string& custom_name) {
    const std::string stem = custom_name.empty() ? "save" + std::to_string(slot) : custom_name;
    return stem + session_suffix(mode) + ".gamesave";
}

std::vector<std::string> save_folders(const std::string& custom_name) {
    // Each to the application-data folder's own rules; one that another user
    // could write to is left out, and the saves go to the other.
    std::vector<std::string> folders;
    for (const char* base : {"CloudSave", "LocalSaveCopies"}) {
        const std::string folder = app_data_subfolder(custom_name.empty() ? base : path_join(base, "custom_save"),
                                                      nullptr, false);
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

void check_cloud_save_access() {
    const std::string words = " while testing access to the saves folder. Directory: ";
    // Each message ends with why the system refused ("Permission denied",
    // "No space left on device"): that, not the code, tells the player what
    // to mend.
    auto fail = [&](const char* code, const std::string& folder, const std::string& why) {
        fatal_error(0, std::string("Error ") + code + words + folder + ": " + why);
    };
    std::string base = app_data_dir_utf8();
    if (base.empty()) {
        const int error = errno;
        const std::string tried = app_data_dir_path();
        if (tried.empty()) fatal_error(0, "Error CW01" + words + "(unknown): APPDATA, XDG_DATA_HOME and HOME are all unset");
        // A folder another user could steer the saves through: the reason
        // and what to do, in place of the system's word.
        fail("CW01", tried, error == EPERM ? app_data_dir_problem() : std::strerror(error));
    }
    std::string problem;
    std::string folder = app_data_subfolder("CloudSave", &problem);
    if (folder.empty()) fail("CW02", path_join(base, "CloudSave"), errno == EPERM ? problem : std::strerror(errno));
    std::string probe = path_join(folder, "temp-write-check.txt");
    static const char text[] = "cloudsave write check";
    if (!write_whole_file(probe, text, 21)) fail("CW03", folder, std::strerror(errno));
    std::string back;
    if (!read_whole_file(probe, back)) {
        const int error = errno;
        erase_file(probe);
        fail("CW04", folder, std::strerror(error));
    }
    if (back.size() != 21 || std::memcmp(back.data(), text, 21) != 0) {
        erase_file(probe);
        fail("CW05", folder, "the test file read back differs from what was written");
    }
    if (!erase_file(probe)) fail("CW06", folder, std::strerror(errno));
}

uint32_t write_game_save(uint64_t slot, const std::string& custom_name, const GameState& state) {
    RevisionWriteReport report;
    // A newer version's save is the player's game in that version: never pruned.
    write_revision(build_game_save(state), save_file_name(slot, state.session_mode, custom_name),
                   save_folders(custom_name), &report, is_newer_game_save);
    return report.folders_written;
}

SaveLookup read_newest_game_save(const std::string& name, const std::vector<std::string>& folders, GameState& state,
                                 std::string* detail) {
    int32_t newer_version = 0;
    const RevisionSearch search = find_newest_revision(
        name, folders,
        [&](const std::string& payload) {
            if (is_newer_game_save(payload)) {
                newer_version = game_save_format_version(payload);
                return RevisionVerdict::stop;
            }
            GameState attempt;
            copy_game_state(attempt, state);
            if (!read_game_save(payload, attempt)) return RevisionVerdict::pass_over;
            state = std::move(attempt);
            return RevisionVerdict::take;
        },
        detail);
    switch (search) {
    case RevisionSearch::taken: return SaveLookup::loaded;
    case RevisionSearch::folder_unreadable: return SaveLookup::folder_unreadable;
    case RevisionSearch::file_unreadable: return SaveLookup::file_unreadable;
    case RevisionSearch::stopped:
        log_line("A save of a newer version is left as it is: " + name + " (format " + std::to_string(newer_version) +
                 ", this version reads " + std::to_string(game_save_version) + ")");
        if (detail)
            *detail = "save format " + std::to_string(newer_version) + "; this version reads save format " +
                      std::to_string(game_save_version);
        return SaveLookup::newer_version;
    case RevisionSearch::none: break;
    }
    return SaveLookup::none;
}

bool load_save_slot(uint64_t slot, SessionMode mode, const std::string& custom_name, GameState& state) {
    std::string detail;
    return load_save_slot(slot, mode, custom_name, state, detail) == SaveLookup::loaded;
}

SaveLookup load_save_slot(uint64_t slot, SessionMode mode, const std::string& custom_name, GameState& state,
                          std::string& detail) {
    return read_newest_game_save(save_file_name(slot, mode, custom_name), save_folders(custom_name), state, &detail);
}

std::string unreadable_save_folder(const std::string& custom_name) {
    std::vector<RevisionEntry> entries;
    std::string problem;
    // Only the listing matters here: any slot's file name serves.
    collect_revisions(entries, save_file_name(first_save_slot, SessionMode::normal, custom_name),
                      save_folders(custom_name), true, &problem);
    return problem;
}

bool save_file_exists(uint64_t slot, SessionMode mode, const std::string& custom_name) {
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, save_file_name(slot, mode, custom_name), save_folders(custom_name), false);
    return !entries.empty();
}

void save_current_game() {
    // A fast simulation plays thousands of levels: it saves nothing.
    if (updates_per_frame != 0) return;
    GameState& g = game_state;
    const uint64_t slot = uint64_t(g.save_slot);
    if (slot < save_slot_count) {
        if (g.warpath_active) {
            GameState snapshot;
            copy_game_state(snapshot, g);
            leave_warpath_for_save(snapshot);
            write_game_save(slot, "", snapshot);
        } else {
            write_game_save(slot, "", g);
        }
        transfer_trial_gold();
    }
    // Achievements unlocked since the last save reach the store with it.
    if (stats_ready && store_stats_unsaved()) store_store_stats();
}

bool read_save_summary(std::string_view payload, SlotSummary& out) {
    out = SlotSummary{};
    if (!has_game_save_root(payload)) return false;
    SaveReader r{payload, save_header_bytes};
    bool magic_good = false, version_good = false, level_seen = false, rebirths_seen = false;
    int32_t version = 0;
    uint32_t level = 0;
    int32_t rebirths = 0;
    SaveRecordHeader h;
    // It stops as soon as it knows all it needs.
    while (!(magic_good && version_good && level_seen && rebirths_seen) && next_root_record(r, h)) {
        switch (h.tag) {
        case tag_magic: magic_good = read_save_int(r, h) == game_save_magic; break;
        case tag_version:
            version = read_save_int(r, h);
            version_good = version == game_save_version;
            break;
        case tag_mod_id: out.mod_id = read_save_bytes(r, h); break;
        case tag_mod_title: out.mod_title = read_save_bytes(r, h); break;
        case tag_highest_level:
            level_seen = true;
            level = read_save_uint(r, h);
            break;
        case tag_dark_rebirth_count:
            rebirths_seen = true;
            rebirths = read_save_int(r, h);
            break;
        default: skip_save_value(r, h);
        }
    }
    if (magic_good && version > game_save_version) {
        out = SlotSummary{};
        out.newer_version = true;
        return true;
    }
    if (!magic_good || !version_good) {
        out = SlotSummary{};
        return false;
    }
    if (level_seen && rebirths_seen && int32_t(level) >= 0) {
        out.level = level;
        out.dark_rebirth_count = rebirths;
    } else {
        // No usable level: the slot shows as empty, with no mod line either.
        out = SlotSummary{};
    }
    return true;
}

// The summary of the newest revision that reads as a game save of this or a
// newer format. A folder or revision that cannot be read ends the search as
// it ends the loading: the slot shows why instead of older progress or an
// empty slot.
SlotSummary slot_summary(uint64_t slot) {
    SlotSummary summary;
    std::string problem;
    const RevisionSearch search = find_newest_revision(
        save_file_name(slot, SessionMode::normal, ""), save_folders(""),
        [&](const std::string& payload) {
            return read_save_summary(payload, summary) ? RevisionVerdict::take : RevisionVerdict::pass_over;
        },
        &problem);
    if (search == RevisionSearch::folder_unreadable || search == RevisionSearch::file_unreadable) {
        summary = SlotSummary{};
        summary.unreadable = problem;
    }
    return summary;
}

void read_slot_summary(uint64_t slot, uint64_t& level, int32_t& dark_rebirth_count, std::string& mod_id,
                       std::string& mod_title) {
    SlotSummary summary = slot_summary(slot);
    level = summary.level;
    dark_rebirth_count = summary.dark_rebirth_count;
    mod_id = std::move(summary.mod_id);
    mod_title = std::move(summary.mod_title);
}

void refresh_slot_summaries() {
    for (uint64_t slot = 0; slot < save_slot_count; ++slot) slot_summaries[slot] = slot_summary(slot);
}

bool delete_save_slot(uint64_t slot, const std::string& custom_name) {
    const std::vector<std::string> folders = save_folders(custom_name);
    const bool removed = remove_all_revisions(save_file_name(slot, SessionMode::normal, custom_name), folders);
    remove_all_revisions(save_file_name(slot, SessionMode::trial, custom_name), folders);
    remove_all_revisions(save_file_name(slot, SessionMode::mission, custom_name), folders);
    refresh_slot_summaries();
    return removed;
}

void init_slot_summaries() { slot_summaries.clear(); }
