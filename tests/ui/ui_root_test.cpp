/*
 * Steps the game by counted frames, sixty to a second, and checks how screen transitions, the
 * pause menu and the intro timer move shared global state. Each test sets those globals directly
 * and then advances the frames. The fixture starts frame running beforehand and puts the globals
 * back afterwards.
 */
#include "ui/ui_root.h"

#include <gtest/gtest.h>

#include "battle/battle_clock.h"
#include "content/game_content.h"
#include "game_frames.h"
#include "state/game_state.h"

namespace {

int callbacks_run = 0;
void count_callback() { ++callbacks_run; }

class UiFlow : public testing::Test {
protected:
    void SetUp() override {
        callbacks_run = 0;
        start_game_frames();
    }
    // The tests write to globals, so a leftover transition or game mode would leak into the next
    // test.
    void TearDown() override {
        stop_game_frames();
        screen_transitions.clear();
        game_state = GameState{};
        game_mode = GameMode::title;
        intro_state = IntroState{};
        game_content.intro_slides.clear();
    }
    static void frames(int n) { run_game_frames(n); }
};

}  // namespace

// The level t starts at 1 and falls by 3/60 = 0.05 a frame: it reaches 0, where the callback runs,
// on frame 20, and -1, the end, on frame 40.
TEST_F(UiFlow, ARateThreeTransitionCallsBackAtBlackAndEndsAfterTwiceThat) {
    queue_screen_transition(3.0f, count_callback);
    frames(19);
    EXPECT_EQ(callbacks_run, 0);
    frames(1);
    EXPECT_EQ(callbacks_run, 1);
    frames(19);
    ASSERT_EQ(screen_transitions.size(), 1u);
    frames(1);
    EXPECT_TRUE(screen_transitions.empty());
    EXPECT_EQ(callbacks_run, 1);
}

TEST_F(UiFlow, RemovingAFinishedTransitionSkipsNone) {
    // The first passes -1 and is removed, and the second crosses 0 and calls back. Were the
    // neighbour of a removed entry skipped, the callback would be missed.
    screen_transitions = {{1.0f, -0.99f, nullptr}, {1.0f, 0.01f, count_callback}, {1.0f, 0.5f, nullptr}};
    update_screen_transitions(0.05);
    ASSERT_EQ(screen_transitions.size(), 2u);
    EXPECT_EQ(callbacks_run, 1);
    EXPECT_FLOAT_EQ(screen_transitions[1].t, 0.45f);
}

TEST_F(UiFlow, ThePauseMenuHoldsTheBattleClockAndTheFades) {
    game_mode = GameMode::battle;
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU};
    queue_screen_transition(1.0f, nullptr);
    const double clock = battle_seconds;
    frames(30);
    EXPECT_EQ(battle_seconds, clock);
    EXPECT_EQ(screen_transitions[0].t, 1.0f);
    // With the card offer alone, time runs again: 30 frames move both by half a second.
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    frames(30);
    EXPECT_NEAR(battle_seconds - clock, 0.5, 1e-6);
    EXPECT_NEAR(screen_transitions[0].t, 0.5f, 1e-5);
}

TEST_F(UiFlow, TheIntroTimerQueuesTheEndInTimeForTheLastSlide) {
    game_content.intro_slides = {{"intro", "", 0.5f}, {"intro", "", 2.0f}};
    game_mode = GameMode::intro;
    intro_state.slide_timer = 0.5;
    int n = 0;
    while (intro_state.slide_index == 0 && n < 40) frames(1), ++n;
    EXPECT_EQ(n, 30);
    EXPECT_EQ(intro_state.slide_timer, 2.0);  // the overshoot is dropped
    // The fade must be queued once less than a second of the last slide remains, not when the
    // slide ends.
    while (intro_state.slide_timer >= 1.0 && n < 200) {
        EXPECT_FALSE(intro_state.finish_queued);
        frames(1), ++n;
    }
    EXPECT_TRUE(intro_state.finish_queued);  // in the update that leaves under a second
    EXPECT_EQ(screen_transitions.size(), 1u);

    // No slides at all: the first update ends the intro.
    screen_transitions.clear();
    game_content.intro_slides.clear();
    intro_state = IntroState{};
    frames(1);
    EXPECT_TRUE(intro_state.finish_queued);
}
