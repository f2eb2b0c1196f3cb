// Onboarding parchments played through the real window over a new game, the
// tutorial's own tips switched off so that only the queued messages show.
#include <gtest/gtest.h>

#include "battle/game_state.h"
#include "battle/session_flow.h"
#include "platform/settings.h"
#include "ui/onboarding.h"
#include "ui/tips.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

// Returns false when the window driver can't start, so each test asserts on it before touching the
// queues. The queues are cleared last, after the session has started, so that front() is the
// test's own message.
bool start_battle() {
    if (!start_ui_driver()) return false;
    start_normal_session(0, true);
    settings_options.disable_tutorial = 1;
    game_state.ui.hud_view = 1;
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    return true;
}

// The view current at the call picks the queue, and the numbers cross: hud_view 1 fills queue(0),
// hud_view 0 fills queue(1). Set hud_view before calling this.
void queue_note(const char* text, double lifetime) {
    queue_onboarding_message(text, "", {}, lifetime, 250, -158, {}, nullptr, nullptr, 0);
}

std::vector<OnboardingMessage>& queue(int context) { return game_state.ui.onboarding_queues[context]; }

Vec2 got_it(const OnboardingMessage& m) {
    const Vec2 corner = onboarding_parchment_corner(m);
    return {corner.x + onboarding_button_offset.x, corner.y + onboarding_button_offset.y};
}

TEST(Onboarding, MessagesOfAViewShowInTurnAndOthersWaitForTheirView) {
    ASSERT_TRUE(start_battle());
    queue_note("First of the battle view", 1.0);
    queue_note("Second of the battle view", 1.0);
    game_state.ui.hud_view = 0;
    queue_note("Of the cards view", 1.0);
    game_state.ui.hud_view = 1;
    run_frames(18);
    screenshot("half-unrolled");  // 0.3 s of 0.6: half open, rollers apart
    EXPECT_NEAR(onboarding_unroll(queue(0).front().elapsed, 1.0), 0.5, 0.05);
    // 68 frames, about 1.13 s: the first note's second is over and the next has begun its own.
    run_frames(50);
    ASSERT_EQ(queue(0).size(), 1u);
    EXPECT_EQ(queue(0).front().text, "Second of the battle view");
    run_frames(62);
    EXPECT_TRUE(queue(0).empty());
    ASSERT_EQ(queue(1).size(), 1u);
    EXPECT_EQ(queue(1).front().elapsed, 0.0);  // waited unseen
    game_state.ui.hud_view = 0;
    run_frames(10);
    EXPECT_GT(queue(1).front().elapsed, 0.0);
}

TEST(Onboarding, ThePauseMenuHidesTheParchmentAndLetsClicksThrough) {
    ASSERT_TRUE(start_battle());
    queue_note("Wait for me", 10.0);
    run_frames(40);
    const Vec2 button = got_it(queue(0).front());
    move_to(button.x, button.y);
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    // The event goes straight to the parchment with the pointer on its button; false means the
    // click is left for the menu. The unchanged lifetime below shows that nothing was dismissed,
    // since a dismissal shortens it.
    EXPECT_FALSE(draw_onboarding_parchment(ui_left_down));
    run_frames(1);
    EXPECT_EQ(queue(0).size(), 1u);
    EXPECT_EQ(queue(0).front().lifetime, 10.0);
    screenshot("paused");
}

TEST(Onboarding, GotItRollsUpAndLateOnlyConsumesTheClick) {
    ASSERT_TRUE(start_battle());
    queue_note("Dismiss me", 10.0);
    run_frames(40);
    Vec2 button = got_it(queue(0).front());
    click(button.x, button.y);
    // A dismissed message stays queued while it rolls up; the 20 frames that follow, about 0.33 s,
    // outlast that.
    ASSERT_EQ(queue(0).size(), 1u);
    EXPECT_LT(queue(0).front().lifetime, 10.0);
    run_frames(20);
    EXPECT_TRUE(queue(0).empty());

    queue_note("Closing anyway", 1.0);
    run_frames(50);  // about 0.17 s left
    button = got_it(queue(0).front());
    move_to(button.x, button.y);
    // Read after the pointer has moved, so that only the click lies between the two readings.
    const double elapsed = queue(0).front().elapsed;
    EXPECT_TRUE(ui_root(ui_left_down));
    EXPECT_EQ(queue(0).front().lifetime, 1.0);
    EXPECT_EQ(queue(0).front().elapsed, elapsed);
}

TEST(Onboarding, TheFireballTipOffersGotItOnlyAfterThreeHits) {
    ASSERT_TRUE(start_battle());
    game_state.fireball_tip_count = 1;
    // Queues the tip directly, which works although the tutorial is switched off.
    show_tip(0);
    run_frames(40);
    // This reference points into the queue, so no message may be added or removed while it is in
    // use.
    const OnboardingMessage& tip = queue(0).front();
    const std::string one_hit = onboarding_key_text(tip);
    move_to(got_it(tip).x, got_it(tip).y);
    EXPECT_FALSE(draw_onboarding_parchment(ui_left_down));
    screenshot("fireball-one-hit");
    game_state.fireball_tip_count = 3;
    EXPECT_NE(onboarding_key_text(tip), one_hit);  // the progress line follows the hits
    EXPECT_TRUE(draw_onboarding_parchment(ui_left_down));
    run_frames(1);
    screenshot("fireball-done");
}

TEST(Onboarding, ANoteOfTwoSecondsIsGoneAfter120Frames) {
    ASSERT_TRUE(start_battle());
    queue_note("Your warband collected 12 gold", 2.0);
    // 119 frames are 1.98 s and 121 are 2.02 s; checking on either side of 120 keeps rounding in
    // the summed frame times from deciding the result.
    run_frames(119);
    EXPECT_EQ(queue(0).size(), 1u);
    run_frames(2);
    EXPECT_TRUE(queue(0).empty());
}

}  // namespace
