// The prestige panel, the prestige question and the unlock notice, played
// through the real window over a new game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "progression/prestige_blight.h"
#include "progression/prestige_tree.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/prestige_panel.h"
#include "ui/hud/prestige_question.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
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

// True when the window pixel (x, y) differs between the two pictures by
// more than a rounding's worth in any channel.
bool colour_differs_at(const Screenshot& a, const Screenshot& b, int x, int y) {
    const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 24) return true;
    return false;
}

// Window pixels of a square of side 61 centred on (cx, cy): where a stray
// picture would show over the tree.
int pixels_differing_around(const Screenshot& a, const Screenshot& b, int cx, int cy) {
    int differing = 0;
    for (int py = cy - 30; py <= cy + 30; ++py)
        for (int px = cx - 30; px <= cx + 30; ++px) differing += colour_differs_at(a, b, px, py);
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


// A node's box in window pixels as the tree now shows it: its frame, zoomed,
// and a pixel more each side for the edges' blending.
struct NodeWindowBox {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), rows from the top
};
NodeWindowBox node_window_box(const PrestigeTreeNode& node, float frame_half) {
    const SessionUiState& ui = game_state.ui;
    const float x = ui.prestige_view_pan[0] + ui.prestige_view_zoom * node.x;
    const float y = ui.prestige_view_pan[1] + ui.prestige_view_zoom * node.y;
    const float h = frame_half * ui.prestige_view_zoom;
    return {virtual_to_window_x(x - h) - 1, virtual_to_window_y(y + h) - 1, virtual_to_window_x(x + h) + 2,
            virtual_to_window_y(y - h) + 2};
}

// After a rebirth that brought 1 blight every node is short of its price and
// shows its sweep, a half or less of its clock clear. Panned and zoomed, the
// picture with that 1 blight may differ from the one with none (each node
// wholly covered) only on the nodes themselves, by the clear share of each
// clock: a sweep drawn anywhere but on its own node would show as a
// difference off the nodes and leave its node uncovered.
TEST(PrestigeTree, AfterARebirthWithOneBlightEverySweepCoversItsOwnNodePannedAndZoomed) {
    ASSERT_TRUE(start_ui_driver({854, 480, {}}));
    start_new_game_on_slot(0);
    game_state.gold = 100;
    game_state.max_level = 10;
    game_state.run_gold = 0;
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    game_state.ui.hud_view = hud_view_prestige;
    run_frames(2);
    ASSERT_EQ(prestige_blight_gain(), 1);
    click(panel_x, panel_y);
    const Vec2 break_it = question_button(true);
    click(break_it.x, break_it.y);
    ASSERT_EQ(game_state.prestige_count, 1);
    ASSERT_EQ(game_state.blight, 1);
    run_frames(30);
    const Vec3 middle = offer_card_position(1, 3, 0, 0, nullptr);
    click(middle.x + 100, middle.y + 100);
    ASSERT_TRUE(game_state.chieftain.present);
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    run_frames(1);
    key(SDLK_7);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_prestige);
    run_frames(40);

    // Zoomed in two notches and dragged down and left, away from the default pan.
    move_to(100, 50);
    wheel(2);
    drag(100, 50, 40, -10, 6);
    const SessionUiState& ui = game_state.ui;
    ASSERT_GT(ui.prestige_view_zoom, 1.2f);
    ASSERT_GT(std::abs(ui.prestige_view_pan[1] - -181), 40);
    move_to(-470, 262);  // over the currency bar, which is left out below
    const Screenshot swept = screenshot("one-blight-panned-and-zoomed");
    game_state.blight = 0;
    const Screenshot covered = screenshot("no-blight-panned-and-zoomed");
    game_state.blight = 1;

    const SpriteAnimation& frame = ui_sprite("upgrade-frame-normal");
    const float frame_half = float(std::max(frame.width, frame.height)) / 2;
    ASSERT_GT(frame_half, 20);
    const auto& nodes = game_content.prestige_tree_nodes;
    std::vector<uint8_t> on_a_node(size_t(swept.width) * size_t(swept.height), 0);
    for (const PrestigeTreeNode& node : nodes) {
        const NodeWindowBox b = node_window_box(node, frame_half);
        for (int y = std::max(b.y0, 0); y < std::min(b.y1, swept.height); ++y)
            for (int x = std::max(b.x0, 0); x < std::min(b.x1, swept.width); ++x) on_a_node[size_t(y * swept.width + x)] = 1;
    }
    // The currency bar's blight counter reads 1 and 0.
    const int bar_bottom = virtual_to_window_y(240);
    int off_the_nodes = 0;
    for (int y = bar_bottom; y < swept.height; ++y)
        for (int x = 0; x < swept.width; ++x)
            if (!on_a_node[size_t(y * swept.width + x)] && colour_differs_at(swept, covered, x, y)) ++off_the_nodes;
    EXPECT_EQ(off_the_nodes, 0);

    // Each node wholly in the open middle of the view: its clock's clear
    // share differs, the rest of it stays covered.
    int checked = 0;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const NodeWindowBox b = node_window_box(nodes[i], frame_half);
        if (b.x0 < virtual_to_window_x(-440) || b.x1 > virtual_to_window_x(400) || b.y0 < bar_bottom ||
            b.y1 > virtual_to_window_y(-130))
            continue;
        const double clear = 1 / prestige_node_cost(nodes[i]);
        int differing = 0, all = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x, ++all) differing += colour_differs_at(swept, covered, x, y);
        SCOPED_TRACE(testing::Message() << "node " << i << ", clear share " << clear);
        EXPECT_LE(double(differing) / all, clear + 0.1);
        if (clear >= 0.25) {
            EXPECT_GE(double(differing) / all, clear / 3);
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

}  // namespace
