/*
 * Runs the save-slot code against files on disk and follows a save from the global game_state
 * through its revision files and back into a fresh GameState. Saves go to two folders under
 * APPDATA, CloudSave and LocalSaveCopies, as numbered revisions, so the tests count them folder by
 * folder and damage or outdate some to see which one a load picks. The slot summaries are a global
 * list filled from the same files by refresh_slot_summaries. Tests share game_state,
 * updates_per_frame, environment variables and injected file faults, so whatever a test changes
 * has to be put back before the next check relies on it.
 */
#include "progression/save_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "caught_fatal_error.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/store.h"
#include "progression/game_save.h"
#include "progression/revision_store.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"
#include "stored_saves.h"

namespace {

namespace fs = std::filesystem;

// Every test starts with no saves on disk and a default game on slot 0.
struct SaveSlots : testing::Test {
    void SetUp() override { start_with_no_saves(); }
    void TearDown() override {
        // updates_per_frame is global and a nonzero value can stop saves from being written, so it
        // goes back to 0 even when a failed assertion ends a test early.
        updates_per_frame = 0;
        destroy_game_state(game_state);
    }
    // Loads a slot in normal mode into a fresh state whose gold is first set to -1. A result of -1
    // with loaded false therefore shows that a failed load left the caller's state alone, which a
    // default gold value could not show.
    static double loaded_gold(uint64_t slot, bool& loaded) {
        GameState state;
        init_game_state(state);
        state.gold = -1;
        loaded = load_save_slot(slot, SessionMode::normal, "", state);
        return state.gold;
    }
};

// The mode chooses the suffix, and trial gives "_challenge", not its own name. A custom name
// replaces the whole "saveN" part, so the slot number drops out: slot 2, mission, "bench" becomes
// bench_mission.gamesave.
TEST_F(SaveSlots, FileNamesAndFolders) {
    struct Case {
        uint64_t slot;
        SessionMode mode;
        const char* custom;
        const char* name;
    };
    using enum SessionMode;
    // A value outside the enumeration must fall back to the name without a suffix, so slot 1 gives
    // save1.gamesave.
    const SessionMode out_of_range = SessionMode(7);
    const Case cases[] = {
        {0, normal, "", "save0.gamesave"},         {2, trial, "", "save2_challenge.gamesave"},
        {1, mission, "", "save1_mission.gamesave"}, {1, out_of_range, "", "save1.gamesave"},
        {0, normal, "bench", "bench.gamesave"},    {0, trial, "bench", "bench_challenge.gamesave"},
        {2, mission, "bench", "bench_mission.gamesave"},
    };
    for (const Case& c : cases) EXPECT_EQ(save_file_name(c.slot, c.mode, c.custom), c.name);

    const std::string root = std::string(getenv("APPDATA")) + "/Quillmarsh";
    // The comparison is ordered: the CloudSave folder comes first and the local copies second. A
    // custom save adds a custom_save subfolder to both.
    EXPECT_EQ(save_folders(""), (std::vector<std::string>{root + "/CloudSave", root + "/LocalSaveCopies"}));
    EXPECT_EQ(save_folders("bench"), (std::vector<std::string>{root + "/CloudSave/custom_save",
                                                               root + "/LocalSaveCopies/custom_save"}));
    // A custom save is written, found and loaded under its own name.
    game_state.gold = 321;
    // The result 2 is one written copy for each of the two folders; the loop below confirms this
    // by finding one revision in each.
    EXPECT_EQ(write_game_save(0, "bench", game_state), 2u);
    for (const std::string& folder : save_folders("bench")) {
        std::vector<RevisionEntry> entries;
        // Passing a single folder keeps the two copies apart. Searching both at once could not
        // show that each folder got its own.
        collect_revisions(entries, "bench.gamesave", {folder}, false);
        ASSERT_EQ(entries.size(), 1u) << folder;
        EXPECT_TRUE(entries[0].path.starts_with(folder + "/bench-T")) << entries[0].path;
    }
    bool loaded = false;
    EXPECT_EQ(loaded_gold(0, loaded), -1);
    EXPECT_FALSE(loaded);  // the slot's own file is another
    GameState state;
    init_game_state(state);
    ASSERT_TRUE(load_save_slot(0, SessionMode::normal, "bench", state));
    EXPECT_EQ(state.gold, 321);
}

TEST_F(SaveSlots, WhatASaveWritesBySlotModeAndSession) {
    // The store has to be reset, started and given a chance to run its callbacks, in this order,
    // before stats_ready is checked. The statistic set below depends on that.
    reset_store_for_tests();
    init_steam();
    run_store_callbacks();
    ASSERT_TRUE(stats_ready);

    // Fast simulation: nothing written, the statistics stay unstored.
    ASSERT_TRUE(store_set_stat("birds_killed", 3));
    // With 8 updates per frame save_current_game leaves early enough that even the pending
    // statistic stays unsaved. The value must return to 0 before the next step, which expects the
    // statistics to be stored.
    updates_per_frame = 8;
    save_current_game();
    EXPECT_FALSE(save_file_exists(0, SessionMode::normal, ""));
    EXPECT_TRUE(store_stats_unsaved());
    updates_per_frame = 0;

    // Slot 3: nothing written, but the statistics are stored.
    game_state.save_slot = 3;
    save_current_game();
    for (uint64_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(save_file_exists(slot, SessionMode::normal, ""));
    EXPECT_FALSE(store_stats_unsaved());

    // A trial session writes its own file.
    game_state.save_slot = 1;
    game_state.session_mode = SessionMode::trial;
    save_current_game();
    EXPECT_TRUE(save_file_exists(1, SessionMode::trial, ""));
    EXPECT_FALSE(save_file_exists(1, SessionMode::normal, ""));
    // One save makes exactly one revision in each folder, under the trial name.
    for (const std::string& folder : save_folders("")) {
        std::vector<RevisionEntry> entries;
        collect_revisions(entries, "save1_challenge.gamesave", {folder}, false);
        EXPECT_EQ(entries.size(), 1u) << folder;
    }
}

// Saving in the middle of a warpath writes an adjusted copy of the game. The saved highest level
// rises from 50 to 57, which is the current level and also start level 49 plus 8 waves, and the
// file holds no active warpath.
TEST_F(SaveSlots, AWarpathSaveIsBackOnTheTrackWithItsChestsPending) {
    GameState& g = game_state;
    g.current_level = 57;
    g.max_level = 50;
    g.warpath_active = true;
    g.warpath_start_level = 49;
    g.warpath_waves = 8;
    g.warpath_ally_deaths = 2;
    // The wave without gold is there to be dropped. Pending {5} and waves {30, 0, 12} are saved as
    // {5, 30, 12}: the older chest first, then the nonzero waves in order.
    g.warpath_wave_golds = {30, 0, 12};
    g.pending_chest_gold = {5};
    save_current_game();

    EXPECT_TRUE(g.warpath_active);  // the live game keeps its warpath
    EXPECT_EQ(g.max_level, 50);
    EXPECT_EQ(g.warpath_wave_golds, (std::vector<int32_t>{30, 0, 12}));
    EXPECT_EQ(g.pending_chest_gold, (std::vector<int32_t>{5}));
    // Loading into a separate state keeps the saved values apart from the live ones, which were
    // just checked to be unchanged.
    GameState loaded;
    init_game_state(loaded);
    ASSERT_TRUE(load_save_slot(0, SessionMode::normal, "", loaded));
    EXPECT_EQ(loaded.max_level, 57);
    EXPECT_EQ(loaded.current_level, 57);
    EXPECT_EQ(loaded.pending_chest_gold, (std::vector<int32_t>{5, 30, 12}));
    EXPECT_FALSE(loaded.warpath_active);
}

TEST_F(SaveSlots, LoadsAndSummariesTakeTheNewestRevisionThatReadsAsAGameSave) {
    bool loaded = false;
    // Three revisions of slot 0 are stored, oldest first. The third argument is the save format,
    // so the newest, with gold 40, is rejected for its format and the load must settle on 20, not
    // on 10.
    store_gold(0, 10);
    store_gold(0, 20);
    store_gold(0, 40, 2);  // an older format, with a good checksum
    GameState state;
    init_game_state(state);
    ASSERT_TRUE(load_save_slot(0, SessionMode::normal, "", state));
    EXPECT_EQ(state.gold, 20);
    EXPECT_EQ(state.warband.size(), 1u);  // nothing of the rejected one stays behind

    // A damaged newest revision falls back to the one before too.
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, "save0.gamesave", save_folders(""), false);
    // The highest revision number belongs to the older-format save. Every lower number, in both
    // folders, is cut to 20 bytes below, which leaves no revision that can be loaded.
    const uint64_t newest = newest_save_revision(0);
    for (const RevisionEntry& e : entries)
        if (e.number < newest) fs::resize_file(e.path, 20);  // all but the version-2 one
    EXPECT_EQ(loaded_gold(0, loaded), -1);
    EXPECT_FALSE(loaded);  // only the older format is intact
    // The outputs start with values that differ from the "no save" answer, so the checks prove
    // that read_slot_summary overwrites them: level 0 becomes UINT64_MAX, rebirths 0 becomes -1
    // and "x" becomes empty.
    uint64_t level = 0;
    int32_t rebirths = 0;
    std::string mod_id = "x", mod_title = "y";
    read_slot_summary(0, level, rebirths, mod_id, mod_title);
    EXPECT_EQ(level, UINT64_MAX);
    EXPECT_EQ(rebirths, -1);
    EXPECT_EQ(mod_id, "");

    // The trouble in slot 0 does not reach slot 1, which has its own file name.
    store_gold(1, 50);
    EXPECT_EQ(loaded_gold(1, loaded), 50);
    EXPECT_TRUE(loaded);
}

// The newest save of a newer version stops the search: older progress is not
// taken in its place, the summary says so, and saves of this version on the
// same file never prune it.
TEST_F(SaveSlots, ANewerVersionsSaveIsNeitherPassedOverNorPruned) {
    store_gold(0, 10);
    store_gold(0, 40, 4);
    // The number is kept because later saves get numbers of their own, and the check at the end
    // must look for this very revision.
    const uint64_t newer = newest_save_revision(0);
    GameState state;
    init_game_state(state);
    state.gold = -1;
    std::string detail;
    // This overload tells why nothing was loaded and fills detail with text naming both formats.
    // Gold staying at -1 shows that neither the version-4 save nor the older one with gold 10 was
    // applied.
    EXPECT_EQ(load_save_slot(0, SessionMode::normal, "", state, detail), SaveLookup::newer_version);
    EXPECT_EQ(state.gold, -1);
    EXPECT_EQ(detail, "save format 4; this version reads save format 3");
    refresh_slot_summaries();
    // The level is UINT64_MAX for an empty slot too, so only the newer_version flag tells the two
    // situations apart.
    EXPECT_TRUE(slot_summaries[0].newer_version);
    EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);
    EXPECT_FALSE(slot_summaries[1].newer_version);

    // Repeated saves give pruning a reason to remove old revisions. The version-4 file must still
    // be readable afterwards in both folders, not just in one.
    for (int i = 0; i < 12; ++i) save_current_game();
    for (const std::string& folder : save_folders("")) {
        const std::string path = make_revision_path(path_join(folder, "save0.gamesave"), newer);
        std::string payload;
        EXPECT_TRUE(read_whole_file(path, payload)) << path;
    }
}

TEST_F(SaveSlots, SummariesShowUsableSavesOnly) {
    // Each payload is built by a function when its case runs. A summary and a load can disagree
    // about the same file, so level and loads are expected separately.
    struct Case {
        const char* what;
        std::function<std::string()> payload;
        uint64_t level;
        int32_t rebirths;
        const char* mod_title;
        bool loads;
    } cases[] = {
        {"a save of this format",
         [] {
             GameState s;
             init_game_state(s);
             s.max_level = 57;
             s.prestige_count = 2;
             s.mod_id = "m";
             s.mod_title = "Mod";
             return build_game_save(s);
         },
         57, 2, "Mod", true},
        {"a wrong magic",
         [] {
             GameState s;
             init_game_state(s);
             std::string p = build_game_save(s);
             // The byte is changed before write_revision stores the payload, so the file around it
             // is intact and the rejection has to come from looking at the content.
             p[24] = 'X';
             return p;
         },
         UINT64_MAX, -1, "", false},
        {"a highest level of 4294967295",
         [] {
             GameState s;
             init_game_state(s);
             // As an unsigned 32-bit number -1 is 4294967295. The summary treats it as no usable
             // level and also leaves the mod title empty, although the game itself still loads.
             s.max_level = -1;
             s.mod_title = "Mod";
             return build_game_save(s);
         },
         UINT64_MAX, -1, "", true},  // a game save all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a revision from the previous case would remain as a fallback and the
        // wrong-magic case would show that save instead of an empty slot.
        for (const std::string& folder : save_folders("")) fs::remove_all(folder);
        ASSERT_TRUE(write_revision(c.payload(), "save2.gamesave", save_folders("")));
        refresh_slot_summaries();
        // Stops here if the list has another size, because the checks below index it up to 2.
        ASSERT_EQ(slot_summaries.size(), 3u);
        EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);
        EXPECT_EQ(slot_summaries[2].level, c.level);
        EXPECT_EQ(slot_summaries[2].dark_rebirth_count, c.rebirths);
        EXPECT_EQ(slot_summaries[2].mod_title, c.mod_title);
        GameState state;
        init_game_state(state);
        EXPECT_EQ(load_save_slot(2, SessionMode::normal, "", state), c.loads);
    }
}

TEST_F(SaveSlots, DeletingASlotRemovesItsThreeFilesInBothFolders) {
    using enum SessionMode;
    // The three modes write three separate files for slot 0. Deleting the slot has to find them
    // all, whatever mode the game is in at that moment.
    for (SessionMode mode : {normal, trial, mission}) {
        game_state.session_mode = mode;
        game_state.max_level = 9;
        save_current_game();
    }
    game_state.save_slot = 1;
    game_state.session_mode = SessionMode::normal;
    save_current_game();  // another slot stays
    refresh_slot_summaries();
    EXPECT_EQ(slot_summaries[0].level, 9u);

    // The live game is on slot 1 by now, so the argument decides what is deleted, not
    // game_state.save_slot.
    EXPECT_TRUE(delete_save_slot(0, ""));
    for (SessionMode mode : {normal, trial, mission}) EXPECT_FALSE(save_file_exists(0, mode, "")) << int32_t(mode);
    EXPECT_TRUE(save_file_exists(1, SessionMode::normal, ""));
    EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);  // refreshed
    EXPECT_EQ(slot_summaries[1].level, 9u);
}

// Each failure names its code, the folder and the system's reason, which is
// what the player can act on; the saves folder keeps what it held.
TEST_F(SaveSlots, CloudSaveCheckLeavesNoProbeAndReportsItsCodesWithTheReason) {
    auto cloud_check_failure = [] { return caught_fatal_error_text(check_cloud_save_access); };
    // Lists plain files by name, sorted because directory iteration has no fixed order. It throws
    // if the folder is missing, so the first use also proves that a successful check leaves the
    // folder in place.
    auto files_in = [](const std::string& folder) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder))
            if (!e.is_directory()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // These are copies because the cases change the environment, after which a pointer returned by
    // getenv may no longer be valid.
    const std::string root = std::getenv("APPDATA");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string cloud = root + "/Quillmarsh/CloudSave";
    EXPECT_EQ(cloud_check_failure(), "");
    EXPECT_TRUE(files_in(cloud).empty());
    std::ofstream(cloud + "/Settings.txt") << "vsync 0\r\n";
    const std::string testing_access = " while testing access to the saves folder. Directory: ";
    const std::string words = testing_access + cloud + ": ";
    auto restore_variables = [&] {
        setenv("HOME", home.c_str(), 1);
        setenv("APPDATA", root.c_str(), 1);
    };
    // The codes follow what failed. CW01 is the application-data folder, CW02 the saves folder
    // itself, CW03 a refused or full folder when writing, and CW04 a read error on
    // temp-write-check.txt. Only the tail is compared, so text before the code may vary.
    struct Case {
        const char* what;
        std::function<void()> arrange, restore;
        std::string tail;
    } cases[] = {
        // A folder of mode 000 its owner may not write in; root may, so the
        // file layer's seam refuses instead.
        {"a folder without rights", [&] { set_open_fault_for_tests(cloud, EACCES); },
         [&] { set_open_fault_for_tests(cloud, 0); }, "Error CW03" + words + "Permission denied"},
        {"a full disk", [] { set_write_fault_after_bytes(3); }, [] { set_write_fault_after_bytes(-1); },
         "Error CW03" + words + "No space left on device"},
        {"a read error", [&] { set_open_fault_for_tests(cloud + "/temp-write-check.txt", EIO); },
         [&] { set_open_fault_for_tests(cloud + "/temp-write-check.txt", 0); }, "Error CW04" + words + "Input/output error"},
        // Without an application-data folder the check names the folder the
        // log names, or the variables it tried.
        {"no variable",
         [] {
             // All three variables have to go, since the check tries each of them before it gives
             // up.
             unsetenv("APPDATA");
             unsetenv("XDG_DATA_HOME");
             unsetenv("HOME");
         },
         restore_variables, "Error CW01" + testing_access + "(unknown): APPDATA, XDG_DATA_HOME and HOME are all unset"},
        // A folder another user could write in: the box says whose, and
        // what to do.
        {"a folder writable by every user",
         [&] {
             // The folder must exist with mode 0777 before APPDATA points to its parent, because
             // the message names the Quillmarsh folder and not the value of the variable.
             fs::create_directories(root + "/open/Quillmarsh");
             fs::permissions(root + "/open/Quillmarsh", fs::perms::all);
             setenv("APPDATA", (root + "/open").c_str(), 1);
         },
         restore_variables,
         "Error CW01" + testing_access + root + "/open/Quillmarsh: The application-data folder " + root +
             "/open/Quillmarsh (from APPDATA) is not used: every user may write to it (its mode is 0777); give "
             "APPDATA a folder of your own that only you can write to."},
        {"the saves folder writable by every user", [&] { fs::permissions(cloud, fs::perms::all); },
         [&] { fs::permissions(cloud, fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove); },
         "Error CW02" + words + "The folder " + cloud +
             " is not used: every user may write to it (its mode is 0777); give APPDATA a folder of your own that only "
             "you can write to."},
        {"folder under a file",
         [&] {
             // A plain file stands where a parent folder is needed, so creating Quillmarsh below
             // it fails with "Not a directory".
             std::ofstream(root + "/file") << "x";
             setenv("APPDATA", (root + "/file").c_str(), 1);
         },
         restore_variables, "Error CW01" + testing_access + root + "/file/Quillmarsh: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const std::string failure = cloud_check_failure();
        // Restoring comes before the checks, as they read the same folder and a fault still in
        // place could make them fail.
        c.restore();
        EXPECT_TRUE(failure.ends_with(c.tail)) << failure;
        // The probe file must be gone after a failure too, and the unrelated settings file must be
        // untouched.
        EXPECT_EQ(files_in(cloud), std::vector<std::string>{"Settings.txt"});
        std::string settings;
        EXPECT_TRUE(read_whole_file(cloud + "/Settings.txt", settings));
        EXPECT_EQ(settings, "vsync 0\r\n");
    }

    // This comes last because it destroys the folder that the cases above share. A file in its
    // place gives CW02, as the application-data folder is still good.
    fs::remove_all(cloud);
    std::ofstream(cloud) << "a file where the folder should be";
    const std::string failure = cloud_check_failure();
    EXPECT_TRUE(failure.ends_with("Error CW02" + words + "Not a directory")) << failure;
}

}  // namespace
