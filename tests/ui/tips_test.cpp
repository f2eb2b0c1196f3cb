/*
 * Plays tutorial tips one update at a time over the global battle state and checks what each
 * update leaves behind. A test sets a view, an overlay or a loss count, calls update_tips, then
 * reads the onboarding queues, the per-tip marks and the count of save requests. The fixture
 * rebuilds that shared state before each test, so marks and queued messages don't carry over.
 */
#include "ui/tips.h"

#include <gtest/gtest.h>

#include "battle/game_state.h"
#include "content/game_content.h"
#include "platform/frame_driver.h"
#include "platform/settings.h"
#include "progression/progression_services.h"
#include "ui/onboarding.h"

namespace {

// A battle in the first vendor view over the real tip table.
struct Tips : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        game_mode = 1;
        updates_per_frame = 0;
        settings_options.disable_tutorial = 0;
        game_state.ui.hud_view = 1;
        // Read last, because save_requests is a running total: tests compare the difference, and
        // saves requested during set-up stay out of it.
        saves_before = save_requests;
    }
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
        game_mode = 0;
    }
    // The context picks the queue: here tips of view 1 land in 0, those of view 6 in 3, and the
    // one over the card offer in 2.
    static const std::vector<OnboardingMessage>& queue(int context) {
        return game_state.ui.onboarding_queues[context];
    }
    static std::vector<std::string> keys(int context) {
        std::vector<std::string> out;
        for (const OnboardingMessage& m : queue(context)) out.push_back(m.text_key);
        return out;
    }
    // Points into the live game state, indexed by tip row, so tests can preset marks as well as
    // read them: 0 is not yet shown, 1 is shown.
    static int32_t* shown() { return game_state.ui.session_rules; }
    int64_t saves_before = 0;
};

TEST_F(Tips, ALostFirstLevelShowsUpgradesThenLoseFirstBattleOneAFrame) {
    game_state.losses_in_row = 1;
    update_tips();
    EXPECT_EQ(keys(0), (std::vector<std::string>{"tip-upgrades"}));
    EXPECT_EQ(shown()[1], 1);
    EXPECT_EQ(shown()[10], 0);
    EXPECT_EQ(save_requests - saves_before, 1);
    update_tips();
    EXPECT_EQ(keys(0), (std::vector<std::string>{"tip-upgrades", "tip-lose-first-battle"}));
    EXPECT_EQ(save_requests - saves_before, 2);
    update_tips();  // both marked: nothing more
    EXPECT_EQ(queue(0).size(), 2u);
    // A tip waits for its dismissal, never for a clock.
    const OnboardingMessage& m = queue(0).front();
    EXPECT_EQ(m.tip, 1);
    EXPECT_EQ(m.lifetime, std::numeric_limits<double>::max());
    EXPECT_EQ(m.x, 250);
    EXPECT_EQ(m.y, -78);
    EXPECT_EQ(m.arrows.size(), 5u);
}

TEST_F(Tips, EachTipWaitsForItsOwnView) {
    game_state.ui.hud_view = 6;
    update_tips();
    EXPECT_EQ(keys(3), (std::vector<std::string>{"tip-tree"}));
    update_tips();
    EXPECT_EQ(queue(3).size(), 1u);  // "trials" needs its row bought
    // The level alone unlocks the second tip; the first is already marked, so it isn't queued
    // again.
    game_state.upgrade_levels[75] = 1;
    update_tips();
    EXPECT_EQ(keys(3), (std::vector<std::string>{"tip-tree", "tip-trials"}));

    game_state.ui.hud_view = 1;
    update_tips();
    EXPECT_EQ(shown()[13], 0);  // "card-power-cost" waits for an open offer
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    update_tips();
    EXPECT_EQ(keys(2), (std::vector<std::string>{"tip-card-power-cost"}));
    EXPECT_TRUE(queue(0).empty());
}

TEST_F(Tips, EmptyRowsNeverShowAndASwitchedOffTutorialMarksNothing) {
    // Only rows 11 and 12 stay unmarked, so any new mark or save below could come only from them.
    for (int row = 0; row < 16; ++row) shown()[row] = row == 11 || row == 12 ? 0 : 1;
    for (int view : {0, 1, 6}) {
        game_state.ui.hud_view = view;
        update_tips();
    }
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    update_tips();
    EXPECT_EQ(shown()[11] + shown()[12], 0);
    EXPECT_EQ(save_requests - saves_before, 0);

    std::fill(shown(), shown() + 16, 0);
    game_state.ui.overlay_stack.clear();
    // The same loss that queues "tip-upgrades" in the first test, so the disabled tutorial is what
    // keeps the queue empty.
    game_state.losses_in_row = 1;
    settings_options.disable_tutorial = 1;
    update_tips();
    EXPECT_EQ(std::count(shown(), shown() + 16, 0), 16);
    EXPECT_TRUE(queue(0).empty());
}

TEST_F(Tips, ClearingRemovesTheTipsAndKeepsOtherNotes) {
    queue_onboarding_message("gold", "", {}, 2.0, 250, -158, {}, nullptr, nullptr, 0);
    show_tip(1);
    game_state.ui.hud_view = 6;
    show_tip(6);
    clear_onboarding_messages();
    // Asserted rather than expected, since front() on an empty vector is undefined.
    ASSERT_EQ(queue(0).size(), 1u);
    EXPECT_EQ(queue(0).front().text, "gold");
    EXPECT_TRUE(queue(3).empty());
}

}  // namespace
