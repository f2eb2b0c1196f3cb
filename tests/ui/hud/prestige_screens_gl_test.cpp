// The prestige panel, the prestige question and the unlock notice, played
// through the real window over a new game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "progression/prestige_blight.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "ui/hud/prestige_panel.h"
#include "ui/hud/prestige_question.h"
#include "ui/cards/card_view_panels.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

constexpr float panel_x = 102, panel_y = -214;

// A new game in the prestige view, its level frozen so that no fight ends.
bool start_in_prestige_view() {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    game_state.ui.hud_view = hud_view_prestige;
    run_frames(2);
    return true;
}

// The question's two buttons, where the dialog puts them under its text.
Vec2 question_button(bool confirm) {
    RichTextBlock block;
    build_prestige_question_text(block);
    measure_rich_text(block);
    return {240 + (confirm ? 60.0f : -60.0f), 57 - (block.height + 150) / 2};
}

const std::string& last_paragraph_text() {
    static RichTextBlock block;
    build_prestige_question_text(block);
    return block.paragraphs.back().text;
}

TEST(PrestigePanel, BelowThePriceOrInATrialItIsDimAndLetsPressesThrough) {
    ASSERT_TRUE(start_in_prestige_view());
    game_state.gold = 100;
    run_frames(1);
    const double lit = capture_frame().mean(panel_x - 60, panel_y - 20, 120, 40)[0];
    struct Case {
        double gold;
        SessionMode session_mode;
        const char* name;
    };
    for (const Case c : {Case{99.9, SessionMode::normal, "short-of-gold"}, Case{1e6, SessionMode::trial, "trial"}}) {
        game_state.gold = c.gold;
        game_state.session_mode = c.session_mode;
        move_to(panel_x, panel_y);
        const Screenshot shot = screenshot(c.name);
        EXPECT_LT(shot.mean(panel_x - 60, panel_y - 20, 120, 40)[0], lit - 10) << c.name;
        // The tooltip still shows above the button.
        EXPECT_GT(shot.mean(panel_x - 40, panel_y + 45, 80, 15)[0], 0) << c.name;
        // The panel lets the press through (the bottom bar behind it takes it).
        EXPECT_FALSE(draw_prestige_panel(ui_left_down)) << c.name;
        click(panel_x, panel_y);
        EXPECT_TRUE(game_state.ui.overlay_stack.empty()) << c.name;
    }
}

TEST(PrestigePanel, TheButtonOpensTheQuestionWhoseBreakItRunsTheRebirth) {
    ASSERT_TRUE(start_in_prestige_view());
    game_state.gold = 100;
    game_state.max_level = 45;
    game_state.run_gold = 25000;
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    EXPECT_EQ(last_paragraph_text(), translate("blight-gain") + ": 19");
    click(panel_x, panel_y);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PRESTIGE_CONFIRM}));
    screenshot("question");

    const Vec2 not_yet = question_button(false);
    click(not_yet.x, not_yet.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    EXPECT_EQ(game_state.prestige_count, 0);

    click(panel_x, panel_y);
    const Vec2 break_it = question_button(true);
    move_to(break_it.x, break_it.y);
    press();
    EXPECT_EQ(game_state.prestige_count, 0);  // the press only clicks
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 1u);
    const double blight = game_state.blight;
    release();
    EXPECT_EQ(game_state.prestige_count, 1);
    EXPECT_EQ(game_state.blight, blight + 19);
    EXPECT_EQ(game_state.max_level, 1);
    // The question is gone; the new run's free chieftain offer is what shows.
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
}

TEST(PrestigePanel, UnderAnotherScreenTheQuestionIsDrawnButInert) {
    ASSERT_TRUE(start_in_prestige_view());
    game_state.gold = 500;
    game_state.ui.overlay_stack = {OVERLAY_PRESTIGE_CONFIRM, OVERLAY_SETTINGS};
    const Vec2 break_it = question_button(true);
    click(break_it.x, break_it.y);
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 2u);
    EXPECT_EQ(game_state.prestige_count, 0);
    // The rebirth picture covers the battle: the view is dark violet.
    const std::vector<double> mean = screenshot("inert").mean(-400, -200, 300, 400);
    EXPECT_GT(mean[2], mean[1]);
}

TEST(PrestigePanel, GainAndInfoButtonFollowTheFormulaAndTheText) {
    ASSERT_TRUE(start_in_prestige_view());
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    game_state.max_level = 9;  // only the gold term counts
    game_state.run_gold = 25000;
    EXPECT_EQ(prestige_blight_gain(), 3);
    EXPECT_EQ(blight_formula_button_x(), 190);
    active_language_table["blight-gain-next"] = "Blight that a dark rebirth would bring you now";
    EXPECT_GT(blight_formula_button_x(), 190);
}

// Two milestones of one tick (witch-doctor and catapult), then the last one.
TEST(UnlockNotice, ContinueStepsThroughTheQueueAndClosesOnTheLast) {
    ASSERT_TRUE(start_ui_driver());
    start_new_game_on_slot(0);
    game_state.unlock_notices = {0, 1};
    game_state.ui.overlay_stack = {OVERLAY_UNLOCK_NOTICE};
    run_frames(1);
    UnlockNoticeLayout layout;
    ASSERT_TRUE(layout_unlock_notice(layout));
    screenshot("witch-doctor");
    click(layout.button.x, layout.button.y);
    EXPECT_EQ(game_state.unlock_notices, (std::vector<int32_t>{1}));
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_UNLOCK_NOTICE}));
    ASSERT_TRUE(layout_unlock_notice(layout));
    click(layout.button.x, layout.button.y);
    EXPECT_TRUE(game_state.unlock_notices.empty());
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());

    game_state.unlock_notices = {6};  // level 140: nothing comes after it
    game_state.ui.overlay_stack = {OVERLAY_UNLOCK_NOTICE};
    ASSERT_TRUE(layout_unlock_notice(layout));
    EXPECT_EQ(layout.body.paragraphs[0].text.find("\n"), std::string::npos);
    EXPECT_EQ(layout.height, layout.header.height + 154);
    screenshot("last");
}

TEST(UnlockNotice, UnderThePauseMenuItWaitsAndCannotBeDismissed) {
    ASSERT_TRUE(start_ui_driver());
    start_new_game_on_slot(0);
    game_content.level_unlock_milestones = {{1, 168}};  // granted on the next tick
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    grant_milestone_unlocks(1);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_UNLOCK_NOTICE, OVERLAY_PAUSE_MENU}));
    run_frames(1);
    UnlockNoticeLayout layout;
    ASSERT_TRUE(layout_unlock_notice(layout));
    click(layout.button.x, layout.button.y);
    EXPECT_EQ(game_state.unlock_notices, (std::vector<int32_t>{0}));
    screenshot("behind-pause");
    game_state.ui.overlay_stack.pop_back();  // the menu closes
    click(layout.button.x, layout.button.y);
    EXPECT_TRUE(game_state.unlock_notices.empty());
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
}

// --- After a rebirth --------------------------------------------------------------------------

// Window pixels of a square of side 61 centred on (cx, cy): where a stray
// picture would show over the tree.
int pixels_differing_around(const Screenshot& a, const Screenshot& b, int cx, int cy) {
    int differing = 0;
    for (int py = cy - 30; py <= cy + 30; ++py)
        for (int px = cx - 30; px <= cx + 30; ++px) {
            const size_t i = (size_t(py) * size_t(a.width) + size_t(px)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 24) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

// The prestige view after a dark rebirth and a chieftain pick, at 854 x 480
// with the tips on: what the offer and the picked card's flight drew must
// not stay over the tree. The tree is dragged so that only the sky lies
// round (417, 170), under the middle offered card's picture window, and that
// sky must read as it did before the rebirth, the tree dragged as far.
TEST(PrestigeTree, AfterARebirthAndAChieftainPickNothingStraysOverTheTree) {
    ASSERT_TRUE(start_ui_driver({854, 480, {}}));
    start_new_game_on_slot(0);
    game_state.gold = 100;
    game_state.max_level = 45;
    game_state.run_gold = 25000;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    game_state.ui.hud_view = hud_view_prestige;
    run_frames(2);
    const auto drag_the_tree_aside = [] {
        const float pan_x = game_state.ui.prestige_view_pan[0], pan_y = game_state.ui.prestige_view_pan[1];
        drag(100, 150, 260, 150, 8);
        move_to(300, 200);
        run_frames(2);
        return std::vector<float>{game_state.ui.prestige_view_pan[0] - pan_x, game_state.ui.prestige_view_pan[1] - pan_y};
    };
    const std::vector<float> moved_before = drag_the_tree_aside();
    const std::vector<float> pan_before{game_state.ui.prestige_view_pan[0], game_state.ui.prestige_view_pan[1]};
    const Screenshot before = screenshot("tree-before-the-rebirth");

    click(panel_x, panel_y);
    const Vec2 break_it = question_button(true);
    click(break_it.x, break_it.y);
    ASSERT_EQ(game_state.prestige_count, 1);
    run_frames(30);
    ASSERT_EQ(game_state.offered_cards.size(), 3u);
    screenshot("chieftain-offer");
    const Vec3 middle = offer_card_position(1, 3, 0, 0, nullptr);
    click(middle.x + 100, middle.y + 100);
    ASSERT_TRUE(game_state.chieftain.present);

    // Straight from the pick into the prestige view by its vendor's button
    // (bought again in the new run).
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    run_frames(1);
    click(47 * 5 - 480 + 95, -250);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_prestige);
    run_frames(40);  // the picked card's flight is over
    const std::vector<float> moved_after = drag_the_tree_aside();
    EXPECT_EQ(moved_after, moved_before);
    ASSERT_NEAR(game_state.ui.prestige_view_pan[0], pan_before[0], 0.01f);
    ASSERT_NEAR(game_state.ui.prestige_view_pan[1], pan_before[1], 0.01f);
    const Screenshot after = screenshot("tree-after-the-pick");
    EXPECT_EQ(pixels_differing_around(before, after, 417, 170), 0);
    run_frames(300);
    EXPECT_EQ(pixels_differing_around(before, capture_frame(), 417, 170), 0);
}

}  // namespace
