// The trial screens played through the real window: the trials list with its
// pages, a running and a completed trial, the question before a second trial,
// the completion message and the panel of a trial session.
#include <gtest/gtest.h>

#include <string>

#include "content/game_content.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/hud/trial_screens.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

bool start_new_game() {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    game_state.ui.overlay_stack.clear();
    run_frames(1);
    return true;
}

// Every trial but the two the table disables, by index.
std::vector<TrialId> enabled_trials_by_index() {
    return {trial_artillery_master, trial_berserk_mode, trial_chibi_swarm,
            trial_exterminator, trial_cleansing_fire, trial_drunken_master};
}

void open_trials() {
    game_state.ui.overlay_stack = {OVERLAY_TRIALS};
    run_frames(1);
}

// Where a dialog of draw_confirm_dialog at the centre puts its back (or
// confirm) button under a text of that block.
Vec2 dialog_button(RichTextBlock block, bool confirm) {
    measure_rich_text(block);
    return {confirm ? 60.0f : -60.0f, 57 - (block.height + 150) / 2};
}

RichTextBlock in_progress_text() {
    RichTextBlock block;
    block.max_width = 350;
    block.paragraphs.push_back({translate("the-trial-in-progress"), {1, 1, 1, 1}, 14, font_slot_bold});
    return block;
}

// Pixels of a window row (a virtual y) from x0 to x1 that are clearly green.
int green_run(const Screenshot& shot, float y, float x0, float x1) {
    int count = 0;
    for (float x = x0; x < x1; x += 1) {
        const std::vector<int> p = shot.pixel(x + 0.5f, y);
        if (p[1] > 100 && p[1] > p[0] + 40 && p[1] > p[2] + 40) ++count;
    }
    return count;
}

double band_brightness(const Screenshot& shot, float t) {
    const std::vector<double> m = shot.mean(100, t + 21, 50, 6);
    return (m[0] + m[1] + m[2]) / 3;
}

TEST(TrialsScreen, SixTrialsWithNoneRunningFillTwoPages) {
    ASSERT_TRUE(start_new_game());
    EXPECT_EQ(listed_trials(), enabled_trials_by_index());
    open_trials();
    screenshot("page-1");
    EXPECT_EQ(game_state.ui.trials_page, 1);
    click(40, -183);  // next
    EXPECT_EQ(game_state.ui.trials_page, 2);
    screenshot("page-2");
    click(40, -183);  // already on the last page
    EXPECT_EQ(game_state.ui.trials_page, 2);
    click(-40, -183);
    EXPECT_EQ(game_state.ui.trials_page, 1);
    // A page kept from a longer list is brought back into range.
    game_state.ui.trials_page = 9;
    run_frames(1);
    EXPECT_EQ(game_state.ui.trials_page, 2);

    // The close button pops the list.
    click(330, 200);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
}

TEST(TrialsScreen, ARunningTrialLeadsAndAnotherStartsOnlyAfterTheQuestion) {
    ASSERT_TRUE(start_new_game());
    game_state.trial_index = trial_artillery_master;
    game_state.trial_marks[trial_berserk_mode] = true;
    EXPECT_EQ(listed_trials(), enabled_trials_by_index());
    open_trials();
    const Screenshot shot = screenshot("running-and-completed");
    // The running trial's band (centre line 111) is brighter than the next one's (41).
    EXPECT_GT(band_brightness(shot, 111), band_brightness(shot, 41) + 8);
    // The completed trial's name line carries the green "(completed)"; the running one's does not.
    EXPECT_GT(green_run(shot, 41 + 12, -310, 230) + green_run(shot, 41 + 10, -310, 230), 0);
    EXPECT_EQ(green_run(shot, 111 + 12, -310, 150) + green_run(shot, 111 + 10, -310, 150), 0);

    // A unit card of the player's side in the warband: the reward raises its damage.
    Card warrior;
    warrior.id = 991;
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d) {
        const UnitDefinition& u = game_content.unit_definitions[d];
        if (u.listed && (u.tags & unit_tag_player_side) && u.kind == unit_kind_orc_warrior) warrior.definition = d;
    }
    game_state.warband[warrior.id] = warrior;

    // Hovering an entry shows its conditions. The rewards of a trial not yet
    // completed come with what they would change, previewed without keeping
    // the mark; a completed trial's come alone.
    move_to(-100, 41 - 20);
    screenshot("conditions-completed");
    move_to(-100, -19 - 20);
    screenshot("conditions-open");
    const auto& trials = game_content.trial_definitions;
    RichTextBlock done, open;
    add_trial_condition_paragraphs(done, trial_berserk_mode, true);
    add_trial_condition_paragraphs(open, trial_chibi_swarm, true);
    EXPECT_EQ(done.paragraphs.size(),
              2 + trials[trial_berserk_mode].restrictions.size() + trials[trial_berserk_mode].rewards.size());
    EXPECT_GT(open.paragraphs.size(),
              2 + trials[trial_chibi_swarm].restrictions.size() + trials[trial_chibi_swarm].rewards.size());
    EXPECT_FALSE(game_state.trial_marks[trial_chibi_swarm]);
    EXPECT_TRUE(game_state.trial_marks[trial_berserk_mode]);

    // "start" on the completed trial asks first; "close" only closes the question.
    click(270, 41);
    EXPECT_EQ(game_state.requested_trial, trial_berserk_mode);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_TRIALS, OVERLAY_TRIAL_IN_PROGRESS}));
    screenshot("question");
    // Under the question the list takes no click.
    click(270, -19);
    EXPECT_EQ(game_state.requested_trial, trial_berserk_mode);
    const Vec2 back = dialog_button(in_progress_text(), false);
    click(back.x, back.y);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_TRIALS}));
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_EQ(game_state.trial_index, trial_artillery_master);

    click(270, -19);  // trial 2
    EXPECT_EQ(game_state.requested_trial, trial_chibi_swarm);
    const Vec2 start = dialog_button(in_progress_text(), true);
    click(start.x, start.y);
    EXPECT_EQ(game_state.session_mode, SessionMode::trial);
    EXPECT_EQ(game_state.trial_index, trial_chibi_swarm);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
}

TEST(TrialPanel, TheBarFollowsTheHighestLevelAndTheLeaveButtonActsOnRelease) {
    ASSERT_TRUE(start_new_game());
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_artillery_master;
    game_state.max_level = 31;
    run_frames(1);
    const Screenshot half = screenshot("panel-50");
    // The green part is 35 of the bar's 70 units; above the percentage text.
    EXPECT_NEAR(green_run(half, 252, -325, -245), 35, 1);

    game_state.max_level = 70;
    run_frames(1);
    EXPECT_NEAR(green_run(capture_frame(), 252, -325, -245), 70, 1);

    move_to(-230, 247);
    screenshot("leave-tooltip");
    press();
    EXPECT_EQ(game_state.session_mode, SessionMode::trial);
    release();
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_FALSE(draw_trial_panel(ui_paint));
}

TEST(TrialCompleted, CloseKeepsTheTrialAndLeaveGoesBackToTheGame) {
    ASSERT_TRUE(start_new_game());
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_artillery_master;
    game_state.trial_reward_gold = 25;
    game_state.ui.overlay_stack = {OVERLAY_TRIAL_COMPLETED};
    run_frames(1);
    screenshot("message");

    RichTextBlock text;
    build_trial_completed_text(text);
    // The reward line, the gold gain as four times the gold earned.
    EXPECT_EQ(text.paragraphs.back().text, "+100");
    const Vec2 back = dialog_button(text, false);
    click(back.x, back.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    EXPECT_EQ(game_state.session_mode, SessionMode::trial);

    game_state.ui.overlay_stack = {OVERLAY_TRIAL_COMPLETED};
    const Vec2 leave = dialog_button(text, true);
    click(leave.x, leave.y);
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
}

}  // namespace

namespace {

// The conditions box of a hovered trial keeps a line's gap between its last
// condition and "Rewards" (paragraph baselines: one 10-unit line plus 10).
// The trial panel's tooltip sets "Conditions" as far from the progress line
// above it as the conditions keep from one another.
TEST(TrialPanel, TheTooltipSetsTheConditionsApartFromTheProgressLine) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    start_new_game_on_slot(0);
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = listed_trials().front();
    run_frames(1);
    move_to(-300, 247);
    screenshot("panel-tooltip");
    game_state.session_mode = SessionMode::normal;
    const std::string progress = format_positional(translate("challenge-progress"), {"1", "60"});
    for (const TrialId trial : listed_trials()) {
        RichTextBlock block;
        build_trial_panel_tooltip(block, trial, progress);
        measure_rich_text(block);
        size_t conditions = 0;
        while (conditions < block.paragraphs.size() && block.paragraphs[conditions].text != translate("trial-conditions"))
            ++conditions;
        ASSERT_LT(conditions, block.paragraphs.size()) << trial;
        ASSERT_EQ(block.paragraphs[conditions - 1].text, progress) << trial;
        EXPECT_GE(block.paragraphs[conditions - 1].baseline - block.paragraphs[conditions].baseline,
                  1.25f * 10 + 10 - 0.5f)
            << trial;
    }
}

TEST(TrialsScreen, TheConditionsBoxSetsRewardsApartFromTheConditions) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    start_new_game_on_slot(0);
    game_state.ui.overlay_stack.clear();
    open_trials();
    move_to(0, 150 - 24);  // the first entry
    screenshot("conditions");
    for (const TrialId trial : listed_trials()) {
        RichTextBlock block;
        block.max_width = 250;
        add_trial_condition_paragraphs(block, trial, false);
        measure_rich_text(block);
        size_t rewards = 0;
        while (rewards < block.paragraphs.size() && block.paragraphs[rewards].text != translate("rewards")) ++rewards;
        ASSERT_LT(rewards, block.paragraphs.size()) << trial;
        ASSERT_GT(rewards, 0u) << trial;
        EXPECT_GE(block.paragraphs[rewards - 1].baseline - block.paragraphs[rewards].baseline, 1.25f * 10 + 10 - 0.5f)
            << trial;
    }
}

}  // namespace
