// Trial and mission results carried into the main save while the side
// session runs: the completion, the trial gold, the mission result; a main
// save that cannot be read; writes that reach no folder or only one.
#include "progression/achievements.h"
#include "progression/result_merges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "achievement_store.h"
#include "content/game_content.h"
#include "headless_session.h"
#include "platform/app.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "progression/revision_store.h"
#include "progression/save_slots.h"
#include "progression/trials.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"
#include "unreadable_path.h"

namespace {

namespace fs = std::filesystem;

struct ResultMerges : HeadlessSession {
    AchievementStore store;  // its folder is also where the game saves
    // The slot's main save as a state; `read` says whether there was one.
    struct MainSave {
        bool read = false;
        double gold = 0;
        bool completed[8] = {};
        int32_t missions_cleared = 0;
        bool mission_in_progress = false;
    };
    static MainSave main_save() {
        GameState state;
        init_game_state(state);
        MainSave out;
        out.read = load_save_slot(0, SessionMode::normal, "", state);
        out.gold = state.gold;
        std::copy(std::begin(state.trial_marks), std::end(state.trial_marks), out.completed);
        out.missions_cleared = state.mission_id;
        out.mission_in_progress = state.mission_in_progress;
        destroy_game_state(state);
        return out;
    }
    // A trial session of `trial` whose goal is reached, with gold credited
    // while it ran (`earned`) and not yet moved (`pending`).
    static void reach_trial_goal(TrialId trial, double earned, double pending) {
        start_trial(&trial);
        game_state.max_level = 61;
        game_state.trial_reward_gold = earned;
        game_state.trial_gold = pending;
    }
    std::string log_text() const {
        std::string text;
        read_whole_file(store.root + "/Quillmarsh/log.txt", text);
        return text;
    }
    static size_t count_of(const std::string& text, const std::string& needle) {
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(ResultMerges, ACompletionPaysFourTimesTheGoldAndTheSaveThatFollowsMovesThePendingGold) {
    const double before = main_save().gold;
    reach_trial_goal(trial_artillery_master, 250, 300);
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    record_trial_completion();
    MainSave main = main_save();
    ASSERT_TRUE(main.read);
    EXPECT_TRUE(main.completed[0]);
    EXPECT_DOUBLE_EQ(main.gold, before + 1000 + 300);
    EXPECT_EQ(game_state.trial_gold, 0);
    EXPECT_FALSE(game_state.ui.trial_running);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_TRIAL_COMPLETED, OVERLAY_PAUSE_MENU}));
    EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_trial});

    // Recorded once: the next steps change nothing.
    record_trial_completion();
    EXPECT_DOUBLE_EQ(main_save().gold, before + 1300);
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 2u);

    // Gold credited later moves with the next save.
    game_state.trial_gold = 40;
    save_current_game();
    EXPECT_DOUBLE_EQ(main_save().gold, before + 1340);
    EXPECT_EQ(game_state.trial_gold, 0);

    // Completing it again (restarted) pays again and asks for the achievement again.
    leave_trial();
    store.clear();
    reach_trial_goal(trial_artillery_master, 100, 0);
    record_trial_completion();
    main = main_save();
    EXPECT_TRUE(main.completed[0]);
    EXPECT_DOUBLE_EQ(main.gold, before + 1340 + 400);
    EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_trial});
}

TEST_F(ResultMerges, TheLastEnabledTrialAsksForEveryTrialInTheSameCall) {
    for (int32_t trial : {0, 1, 2, 3, 5}) game_state.trial_marks[trial] = true;  // 4 and 6 are disabled
    save_current_game();
    reach_trial_goal(trial_drunken_master, 10, 0);
    record_trial_completion();
    EXPECT_EQ(store.unlocked(), (std::vector<uint32_t>{achievement_first_trial, achievement_every_trial}));
}

TEST_F(ResultMerges, MissionResults) {
    struct Case {
        int32_t cleared_before;
        bool won;
        int32_t cleared_after;
        OverlayId screen;
    };
    const Case cases[] = {
        {2, true, 5, OVERLAY_MISSION_REWARDS},
        {7, true, 7, OVERLAY_MISSION_REWARDS},
        {2, false, 2, OVERLAY_RETURN_TO_BATTLEFRONT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cleared_before) + (c.won ? " won" : " lost"));
        GameState main;
        init_game_state(main);
        main.mission_id = c.cleared_before;
        main.mission_in_progress = true;
        ASSERT_EQ(write_game_save(0, "", main), 2u);
        destroy_game_state(main);
        const uint64_t mission_saves = newest_save_revision(0, SessionMode::mission);

        game_state.session_mode = SessionMode::mission;
        game_state.mission_id = 4;
        // With the pause menu open the result screen lies under it.
        game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
        record_mission_result(c.won);
        const MainSave after = main_save();
        EXPECT_EQ(after.missions_cleared, c.cleared_after);
        EXPECT_FALSE(after.mission_in_progress);
        EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{c.screen, OVERLAY_PAUSE_MENU}));
        EXPECT_EQ(newest_save_revision(0, SessionMode::mission), mission_saves);  // the mission session is not saved here
    }
}

TEST_F(ResultMerges, WithoutAMainSaveNothingIsGrantedAndTheGoldWaits) {
    reach_trial_goal(trial_artillery_master, 250, 300);
    ASSERT_TRUE(remove_all_revisions(save_file_name(0, SessionMode::normal, ""), save_folders("")));
    record_trial_completion();
    const std::string log = log_text();
    EXPECT_EQ(count_of(log, "read_save failed PWJ606JS3J3"), 1u);
    EXPECT_EQ(count_of(log, "read_save failed FJWO6JS93"), 1u);  // the save that follows
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_TRIAL_COMPLETED});
    EXPECT_FALSE(game_state.ui.trial_running);
    EXPECT_FALSE(main_save().read);  // never written over, nor made up
    EXPECT_TRUE(store.unlocked().empty());
    EXPECT_EQ(game_state.trial_gold, 300);
    save_current_game();
    EXPECT_EQ(count_of(log_text(), "read_save failed FJWO6JS93"), 2u);
    EXPECT_EQ(game_state.trial_gold, 300);

    game_state.session_mode = SessionMode::mission;
    record_mission_result(false);
    EXPECT_EQ(count_of(log_text(), "read_save failed JFPW602ND323"), 1u);
    EXPECT_EQ(game_state.ui.overlay_stack.front(), OVERLAY_RETURN_TO_BATTLEFRONT);
}

// A main save whose newest revision cannot be read is neither read past nor
// buried: taking the older revision and writing it back above the newest
// would hide the player's game. Nothing is granted, nothing is written, and
// the gold waits as it does without a main save.
TEST_F(ResultMerges, AnUnreadableNewestMainSaveIsNeitherReadPastNorBuried) {
    reach_trial_goal(trial_artillery_master, 250, 300);
    const uint64_t newest = newest_save_revision(0);
    std::vector<RevisionEntry> revisions;
    collect_revisions(revisions, save_file_name(0, SessionMode::normal, ""), save_folders(""), false);
    ASSERT_GE(revisions.size(), 4u) << "two revisions in each folder";
    auto bytes_of = [](const std::vector<RevisionEntry>& entries) {
        std::map<std::string, std::string> bytes;
        for (const RevisionEntry& e : entries) {
            std::ifstream in(e.path, std::ios::binary);
            bytes[e.path] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return bytes;
    };
    const std::map<std::string, std::string> before = bytes_of(revisions);
    for (const RevisionEntry& e : revisions)
        if (e.number == newest) make_unreadable(e.path, EIO);
    record_trial_completion();
    save_current_game();
    std::vector<RevisionEntry> after;
    collect_revisions(after, save_file_name(0, SessionMode::normal, ""), save_folders(""), false);
    for (const RevisionEntry& e : revisions) make_readable(e.path);
    EXPECT_EQ(bytes_of(after), before) << "no revision added, none changed";
    EXPECT_EQ(count_of(log_text(), "read_save failed PWJ606JS3J3"), 1u);
    EXPECT_TRUE(store.unlocked().empty());
    EXPECT_EQ(game_state.trial_gold, 300);
}

// A write that reaches no folder keeps the result in the session until a save
// gets through; one that reaches a folder counts, and is never made again.
TEST_F(ResultMerges, ResultsWaitForAWriteThatReachesAFolderAndArriveOnce) {
    const double before = main_save().gold;
    reach_trial_goal(trial_artillery_master, 250, 300);
    set_write_fault_after_bytes(0);  // every folder full
    record_trial_completion();
    set_write_fault_after_bytes(-1);
    MainSave main = main_save();
    EXPECT_FALSE(main.completed[0]);
    EXPECT_DOUBLE_EQ(main.gold, before);
    EXPECT_TRUE(store.unlocked().empty());
    EXPECT_EQ(game_state.trial_gold, 300);
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_TRIAL_COMPLETED});
    EXPECT_FALSE(game_state.ui.trial_running);

    save_current_game();  // the first save that works
    main = main_save();
    EXPECT_TRUE(main.completed[0]);
    EXPECT_DOUBLE_EQ(main.gold, before + 1300);
    EXPECT_EQ(game_state.trial_gold, 0);
    EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_trial});
    save_current_game();
    EXPECT_DOUBLE_EQ(main_save().gold, before + 1300);

    // A mission result likewise.
    game_state.session_mode = SessionMode::mission;
    game_state.mission_id = 4;
    set_write_fault_after_bytes(0);
    record_mission_result(true);
    set_write_fault_after_bytes(-1);
    EXPECT_EQ(main_save().missions_cleared, 0);
    save_current_game();
    EXPECT_EQ(main_save().missions_cleared, 5);

    // Only the second folder fails: the result is in, and not made again.
    game_state.session_mode = SessionMode::trial;
    leave_trial();
    const double now = main_save().gold;
    reach_trial_goal(trial_berserk_mode, 100, 50);
    const fs::path local = fs::path(store.root) / "Quillmarsh" / "LocalSaveCopies";
    fs::remove_all(local);
    ASSERT_TRUE(write_whole_file(local.string(), "a file where the folder was"));
    record_trial_completion();
    EXPECT_DOUBLE_EQ(main_save().gold, now + 400 + 50);
    save_current_game();
    EXPECT_DOUBLE_EQ(main_save().gold, now + 450);
    EXPECT_TRUE(main_save().completed[1]);
}

}  // namespace
