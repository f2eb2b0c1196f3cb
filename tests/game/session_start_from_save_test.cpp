// Starting a session from a slot's save: a continued game comes back, and a
// save that cannot be loaded (damaged, of a newer version, or refused by the
// system) stops the start with S78 saying which, with nothing written.
#include "game/session_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "headless_session.h"
#include "platform/fatal_error.h"
#include "platform/frame_driver.h"
#include "progression/revision_store.h"
#include "progression/save_slots.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"
#include "stored_saves.h"
#include "unreadable_path.h"

namespace {

namespace fs = std::filesystem;

// Sessions over the real content tables, headless, started on slot 0 with
// no saves on disk; a fatal error throws instead of ending the program.
struct SlotSessions : testing::Test {
    void SetUp() override {
        start_with_no_saves();
        begin_headless_sessions();
        previous_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    }
    void TearDown() override {
        set_fatal_exit_hook(previous_hook);
        end_headless_sessions();
        updates_per_frame = 0;
        destroy_game_state(game_state);
    }
    FatalExitHook previous_hook;
};

TEST_F(SlotSessions, AContinuedGameComesBackAndADamagedSlotStopsWithS78) {
    start_normal_session(0, true);
    game_state.gold = 777;
    game_state.max_level = 12;
    const size_t cards = game_state.warband.size();
    save_current_game();
    start_normal_session(0, false);
    EXPECT_EQ(game_state.gold, 777);  // the held clock: no minute turned, no offline gold
    EXPECT_EQ(game_state.max_level, 12);
    EXPECT_EQ(game_state.warband.size(), cards);

    std::vector<RevisionEntry> entries;
    collect_revisions(entries, "save0.gamesave", save_folders(""), false);
    ASSERT_FALSE(entries.empty());
    for (const RevisionEntry& e : entries) fs::resize_file(e.path, 30);
    try {
        start_normal_session(0, false);
        ADD_FAILURE() << "a damaged slot was loaded";
    } catch (const FatalErrorStop& stop) {
        EXPECT_NE(stop.text.find("Error S78 while loading a save file. Save file was corrupted: no revision of "
                                 "save0.gamesave passes its checks."),
                  std::string::npos)
            << stop.text;
    }
}

// The newest save of a newer version stops the start with a clear message
// instead of continuing older progress, and nothing is written.
TEST_F(SlotSessions, ANewerVersionsSaveStopsTheStartAndIsLeftAsItIs) {
    store_gold(0, 10);
    store_gold(0, 40, 4);
    const uint64_t newest = newest_save_revision(0);
    try {
        start_normal_session(0, false);
        ADD_FAILURE() << "older progress was loaded";
    } catch (const FatalErrorStop& stop) {
        EXPECT_NE(stop.text.find("Error S78 while loading a save file. save0.gamesave was written by a newer version "
                                 "of the game (save format 4; this version reads save format 3)"),
                  std::string::npos)
            << stop.text;
        EXPECT_EQ(stop.text.find("corrupted"), std::string::npos) << stop.text;
    }
    EXPECT_EQ(newest_save_revision(0), newest);
    EXPECT_EQ(saves_written_after(0, 0), 2u);
}

// A save folder that exists but cannot be listed stops the start, new game or
// not, naming the folder and the reason; nothing is written in either folder.
TEST_F(SlotSessions, AnUnlistableSaveFolderStopsTheStartAndNothingIsWritten) {
    struct Case {
        const char* name;
        bool local_copies;  // the local copies folder exists
        bool new_game;
    } cases[] = {
        {"continue, the local copies missing", false, false},
        {"new game, the local copies missing", false, true},
        {"new game beside the local copies", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& folder : save_folders("")) fs::remove_all(folder);
        store_gold(0, 10);
        if (!c.local_copies) fs::remove_all(local_save_folder());
        const size_t files = std::distance(fs::directory_iterator(cloud_save_folder()), fs::directory_iterator());
        make_unreadable(cloud_save_folder(), EACCES);
        try {
            start_normal_session(0, c.new_game);
            ADD_FAILURE() << "a game started";
        } catch (const FatalErrorStop& stop) {
            EXPECT_TRUE(stop.text.ends_with("Error S78 while loading a save file. Cannot read the save folder " +
                                            cloud_save_folder() + ": Permission denied"))
                << stop.text;
        }
        refresh_slot_summaries();
        EXPECT_EQ(slot_summaries[0].unreadable, cloud_save_folder() + ": Permission denied") << "shown as such, not as empty";
        make_readable(cloud_save_folder());
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(cloud_save_folder()), fs::directory_iterator())), files);
        EXPECT_EQ(fs::exists(local_save_folder()), c.local_copies);
        EXPECT_EQ(saves_written_after(0, 0), 1u);
        reset_session_state();
    }
}

// Every file of both save folders with its bytes.
std::map<std::string, std::string> save_files() {
    std::map<std::string, std::string> files;
    for (const std::string& folder : save_folders(""))
        if (fs::is_directory(folder))
            for (const auto& e : fs::directory_iterator(folder)) {
                std::ifstream in(e.path(), std::ios::binary);
                files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
    return files;
}

// A newest revision that the system will not let the game read may be the
// player's newest game: the start stops with S78 naming the file and the
// reason, writes nothing, and the slot shows why. A copy of the same revision
// in the other folder that reads stands in for it; a revision that was read
// and found damaged still falls back to the one before.
TEST_F(SlotSessions, AnUnreadableNewestSaveStopsTheStartAndNothingIsWritten) {
    struct Case {
        const char* name;
        int error;           // the newest revision's failing open; 0: its bytes are damaged instead
        bool local_reads;    // its copy in the local copies folder reads
        double loaded_gold;  // 0: the start stops
    } cases[] = {
        {"input/output error", EIO, false, 0},
        {"permission denied", EACCES, false, 0},
        {"the local copy reads", EIO, true, 40},
        {"damaged", 0, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& folder : save_folders("")) fs::remove_all(folder);
        store_gold(0, 10);
        store_gold(0, 40);
        const uint64_t newest = newest_save_revision(0);
        const std::string newest_cloud = cloud_save_folder() + "/save0-T" + std::to_string(newest) + ".gamesave";
        const std::string newest_local = local_save_folder() + "/save0-T" + std::to_string(newest) + ".gamesave";
        if (c.error) {
            make_unreadable(newest_cloud, c.error);
            if (!c.local_reads) make_unreadable(newest_local, c.error);
        } else {
            for (const std::string& path : {newest_cloud, newest_local}) fs::resize_file(path, 30);
        }
        const std::map<std::string, std::string> before = save_files();
        refresh_slot_summaries();
        const std::string reason = std::strerror(c.error);
        EXPECT_EQ(slot_summaries[0].unreadable, c.loaded_gold ? "" : newest_cloud + ": " + reason);
        try {
            start_normal_session(0, false);
            EXPECT_NE(c.loaded_gold, 0) << "older progress was loaded";
            EXPECT_EQ(game_state.gold, c.loaded_gold);
        } catch (const FatalErrorStop& stop) {
            EXPECT_EQ(c.loaded_gold, 0) << stop.text;
            EXPECT_TRUE(stop.text.ends_with("Error S78 while loading a save file. Cannot read the save file " +
                                            newest_cloud + ": " + reason))
                << stop.text;
            EXPECT_EQ(save_files(), before) << "nothing is written";
        }
        make_readable(newest_cloud);
        make_readable(newest_local);
        reset_session_state();
    }
}

}  // namespace
