// A bird shot down counts toward the hundred-birds achievement: the store's
// count rises with every kill, the progress shows at its marks and the
// hundredth kill unlocks it.
#include <gtest/gtest.h>

#include <string>

#include "abilities/chests.h"
#include "achievement_store.h"
#include "platform/files/files.h"
#include "platform/store.h"
#include "progression/achievements.h"
#include "state/game_state.h"

namespace {

struct BirdStatistics : testing::Test {
    AchievementStore store;
    void SetUp() override { init_game_state(game_state); }
    void TearDown() override { destroy_game_state(game_state); }
    // Reads the whole log each time, so lines from earlier cases are still in it. Each case
    // therefore searches for its own count.
    std::string log_text() const {
        std::string text;
        read_whole_file(store.root + "/Quillmarsh/log.txt", text);
        return text;
    }
};

TEST_F(BirdStatistics, KillsCountTowardTheHundredBirdsAchievement) {
    struct Case {
        int32_t killed_before;
        bool progress_shown;
        bool unlocked;
    };
    // The count reaches 75, then 60, then 100: the first shows progress, the second nothing, and
    // the last unlocks without a progress line. The unlocking case comes last because the store is
    // not cleared between cases.
    const Case cases[] = {{74, true, false}, {59, false, false}, {99, false, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(store_set_stat("birds_killed", c.killed_before));
        const bool before = store.achieved(achievement_100_birds);
        const std::string line = "ACH_KILL_100_BIRDS " + std::to_string(c.killed_before + 1) + "/100";
        Bird bird;
        kill_bird(bird);
        int32_t killed = 0;
        ASSERT_TRUE(store_get_stat("birds_killed", killed));
        EXPECT_EQ(killed, c.killed_before + 1);
        EXPECT_EQ(log_text().find(line) != std::string::npos, c.progress_shown) << c.killed_before;
        // Only an unlock made by this very kill counts, so one already in the store beforehand is
        // left out.
        EXPECT_EQ(!before && store.achieved(achievement_100_birds), c.unlocked) << c.killed_before;
    }
}

}  // namespace
