#include "progression/save_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/frame_driver.h"
#include "platform/store.h"
#include "progression/game_save.h"
#include "progression/revision_store.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"
#include "unreadable_path.h"

namespace {

namespace fs = std::filesystem;

// Every test starts with no saves on disk and a default game on slot 0.
struct SaveSlots : testing::Test {
    void SetUp() override {
        for (const std::string& folder : save_folders("")) fs::remove_all(folder);
        init_game_state(game_state);
        game_state.save_slot = 0;
        updates_per_frame = 0;
        init_slot_summaries();
    }
    void TearDown() override {
        updates_per_frame = 0;
        destroy_game_state(game_state);
    }
    static std::string cloud() { return save_folders("")[0]; }
    static std::string local() { return save_folders("")[1]; }
    // A state of `gold` stored as one more revision of slot `slot`'s normal file.
    static void store_gold(uint64_t slot, double gold, int32_t version = game_save_version) {
        GameState state;
        init_game_state(state);
        state.gold = gold;
        add_warband_card(state.warband, Card{});
        std::string payload = build_game_save(state);
        payload[40] = char(version);  // the version's low byte
        ASSERT_TRUE(write_revision(payload, save_file_name(slot, 0, ""), save_folders("")));
    }
    static double loaded_gold(uint64_t slot, bool& loaded) {
        GameState state;
        init_game_state(state);
        state.gold = -1;
        loaded = load_save_slot(slot, 0, "", state);
        return state.gold;
    }
};

TEST_F(SaveSlots, FileNamesAndFolders) {
    struct Case {
        uint64_t slot;
        int32_t kind;
        const char* custom;
        const char* name;
    } cases[] = {
        {0, 0, "", "save0.gamesave"},         {2, 1, "", "save2_challenge.gamesave"},
        {1, 2, "", "save1_mission.gamesave"}, {1, 7, "", "save1.gamesave"},
        {0, 0, "bench", "bench.gamesave"},    {0, 1, "bench", "bench_challenge.gamesave"},
        {2, 2, "bench", "bench_mission.gamesave"},
    };
    for (const Case& c : cases) EXPECT_EQ(save_file_name(c.slot, c.kind, c.custom), c.name);

    const std::string root = std::string(getenv("APPDATA")) + "/Quillmarsh";
    EXPECT_EQ(save_folders(""), (std::vector<std::string>{root + "/CloudSave", root + "/LocalSaveCopies"}));
    EXPECT_EQ(save_folders("bench"), (std::vector<std::string>{root + "/CloudSave/custom_save",
                                                               root + "/LocalSaveCopies/custom_save"}));
    // A custom save is written, found and loaded under its own name.
    game_state.gold = 321;
    EXPECT_EQ(write_game_save(0, "bench", game_state), 2u);
    for (const std::string& folder : save_folders("bench")) {
        std::vector<RevisionEntry> entries;
        collect_revisions(entries, "bench.gamesave", {folder}, false);
        ASSERT_EQ(entries.size(), 1u) << folder;
        EXPECT_TRUE(entries[0].path.starts_with(folder + "/bench-T")) << entries[0].path;
    }
    bool loaded = false;
    EXPECT_EQ(loaded_gold(0, loaded), -1);
    EXPECT_FALSE(loaded);  // the slot's own file is another
    GameState state;
    init_game_state(state);
    ASSERT_TRUE(load_save_slot(0, 0, "bench", state));
    EXPECT_EQ(state.gold, 321);
}

TEST_F(SaveSlots, WhatASaveWritesBySlotModeAndSession) {
    reset_store_for_tests();
    init_steam();
    run_store_callbacks();
    ASSERT_TRUE(stats_ready);

    // Fast simulation: nothing written, the statistics stay unstored.
    ASSERT_TRUE(store_set_stat("birds_killed", 3));
    updates_per_frame = 8;
    save_current_game();
    EXPECT_FALSE(save_file_exists(0, 0, ""));
    EXPECT_TRUE(store_stats_unsaved());
    updates_per_frame = 0;

    // Slot 3: nothing written, but the statistics are stored.
    game_state.save_slot = 3;
    save_current_game();
    for (uint64_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(save_file_exists(slot, 0, ""));
    EXPECT_FALSE(store_stats_unsaved());

    // A trial session writes its own file.
    game_state.save_slot = 1;
    game_state.session_mode = 1;
    save_current_game();
    EXPECT_TRUE(save_file_exists(1, 1, ""));
    EXPECT_FALSE(save_file_exists(1, 0, ""));
    for (const std::string& folder : save_folders("")) {
        std::vector<RevisionEntry> entries;
        collect_revisions(entries, "save1_challenge.gamesave", {folder}, false);
        EXPECT_EQ(entries.size(), 1u) << folder;
    }
}

TEST_F(SaveSlots, AWarpathSaveIsBackOnTheTrackWithItsChestsPending) {
    GameState& g = game_state;
    g.current_level = 57;
    g.max_level = 50;
    g.warpath_active = true;
    g.warpath_start_level = 49;
    g.warpath_waves = 8;
    g.warpath_ally_deaths = 2;
    g.warpath_wave_golds = {30, 0, 12};
    g.pending_chest_gold = {5};
    save_current_game();

    EXPECT_TRUE(g.warpath_active);  // the live game keeps its warpath
    EXPECT_EQ(g.max_level, 50);
    EXPECT_EQ(g.warpath_wave_golds, (std::vector<int32_t>{30, 0, 12}));
    EXPECT_EQ(g.pending_chest_gold, (std::vector<int32_t>{5}));
    GameState loaded;
    init_game_state(loaded);
    ASSERT_TRUE(load_save_slot(0, 0, "", loaded));
    EXPECT_EQ(loaded.max_level, 57);
    EXPECT_EQ(loaded.current_level, 57);
    EXPECT_EQ(loaded.pending_chest_gold, (std::vector<int32_t>{5, 30, 12}));
    EXPECT_FALSE(loaded.warpath_active);
}

TEST_F(SaveSlots, LoadsAndSummariesTakeTheNewestRevisionThatReadsAsAGameSave) {
    bool loaded = false;
    store_gold(0, 10);
    store_gold(0, 20);
    store_gold(0, 40, 2);  // an older format, with a good checksum
    GameState state;
    init_game_state(state);
    ASSERT_TRUE(load_save_slot(0, 0, "", state));
    EXPECT_EQ(state.gold, 20);
    EXPECT_EQ(state.warband.size(), 1u);  // nothing of the rejected one stays behind

    // A damaged newest revision falls back to the one before too.
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, "save0.gamesave", save_folders(""), false);
    const uint64_t newest = newest_save_revision(0);
    for (const RevisionEntry& e : entries)
        if (e.number < newest) fs::resize_file(e.path, 20);  // all but the version-2 one
    EXPECT_EQ(loaded_gold(0, loaded), -1);
    EXPECT_FALSE(loaded);  // only the older format is intact
    uint64_t level = 0;
    int32_t rebirths = 0;
    std::string mod_id = "x", mod_title = "y";
    read_slot_summary(0, level, rebirths, mod_id, mod_title);
    EXPECT_EQ(level, UINT64_MAX);
    EXPECT_EQ(rebirths, -1);
    EXPECT_EQ(mod_id, "");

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
    const uint64_t newer = newest_save_revision(0);
    GameState state;
    init_game_state(state);
    state.gold = -1;
    std::string detail;
    EXPECT_EQ(load_save_slot(0, 0, "", state, detail), SaveLookup::newer_version);
    EXPECT_EQ(state.gold, -1);
    EXPECT_EQ(detail, "save format 4; this version reads save format 3");
    refresh_slot_summaries();
    EXPECT_TRUE(slot_summaries[0].newer_version);
    EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);
    EXPECT_FALSE(slot_summaries[1].newer_version);

    for (int i = 0; i < 12; ++i) save_current_game();
    for (const std::string& folder : save_folders("")) {
        const std::string path = make_revision_path(path_join(folder, "save0.gamesave"), newer);
        std::string payload;
        EXPECT_TRUE(read_whole_file(path, payload)) << path;
    }
}

TEST_F(SaveSlots, SummariesShowUsableSavesOnly) {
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
             p[24] = 'X';
             return p;
         },
         UINT64_MAX, -1, "", false},
        {"a highest level of 4294967295",
         [] {
             GameState s;
             init_game_state(s);
             s.max_level = -1;
             s.mod_title = "Mod";
             return build_game_save(s);
         },
         UINT64_MAX, -1, "", true},  // a game save all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& folder : save_folders("")) fs::remove_all(folder);
        ASSERT_TRUE(write_revision(c.payload(), "save2.gamesave", save_folders("")));
        refresh_slot_summaries();
        ASSERT_EQ(slot_summaries.size(), 3u);
        EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);
        EXPECT_EQ(slot_summaries[2].level, c.level);
        EXPECT_EQ(slot_summaries[2].dark_rebirth_count, c.rebirths);
        EXPECT_EQ(slot_summaries[2].mod_title, c.mod_title);
        GameState state;
        init_game_state(state);
        EXPECT_EQ(load_save_slot(2, 0, "", state), c.loads);
    }
}

TEST_F(SaveSlots, DeletingASlotRemovesItsThreeFilesInBothFolders) {
    for (int32_t kind : {0, 1, 2}) {
        game_state.session_mode = kind;
        game_state.max_level = 9;
        save_current_game();
    }
    game_state.save_slot = 1;
    game_state.session_mode = 0;
    save_current_game();  // another slot stays
    refresh_slot_summaries();
    EXPECT_EQ(slot_summaries[0].level, 9u);

    EXPECT_TRUE(delete_save_slot(0, ""));
    for (int32_t kind : {0, 1, 2}) EXPECT_FALSE(save_file_exists(0, kind, "")) << kind;
    EXPECT_TRUE(save_file_exists(1, 0, ""));
    EXPECT_EQ(slot_summaries[0].level, UINT64_MAX);  // refreshed
    EXPECT_EQ(slot_summaries[1].level, 9u);
}

// Sessions over the real content tables, headless.
struct SlotSessions : SaveSlots {
    void SetUp() override {
        SaveSlots::SetUp();
        headless_mode = true;
        init_content_tables();
        previous_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    }
    void TearDown() override {
        set_fatal_exit_hook(previous_hook);
        reset_session_state();
        game_mode = 0;
        headless_mode = false;
        SaveSlots::TearDown();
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
    EXPECT_GE(game_state.gold, 777);  // offline gold may add to it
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
        if (!c.local_copies) fs::remove_all(local());
        const size_t files = std::distance(fs::directory_iterator(cloud()), fs::directory_iterator());
        make_unreadable(cloud(), EACCES);
        try {
            start_normal_session(0, c.new_game);
            ADD_FAILURE() << "a game started";
        } catch (const FatalErrorStop& stop) {
            EXPECT_TRUE(stop.text.ends_with("Error S78 while loading a save file. Cannot read the save folder " +
                                            cloud() + ": Permission denied"))
                << stop.text;
        }
        refresh_slot_summaries();
        EXPECT_EQ(slot_summaries[0].unreadable, cloud() + ": Permission denied") << "shown as such, not as empty";
        make_readable(cloud());
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(cloud()), fs::directory_iterator())), files);
        EXPECT_EQ(fs::exists(local()), c.local_copies);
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
        const std::string newest_cloud = cloud() + "/save0-T" + std::to_string(newest) + ".gamesave";
        const std::string newest_local = local() + "/save0-T" + std::to_string(newest) + ".gamesave";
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
