#include "progression/save_slots.h"
#include "ui/onboarding/tips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "content/game_content.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "progression/progression_services.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"
#include "ui/onboarding/onboarding.h"

namespace {

// A battle in the first vendor view over the real tip table.
struct Tips : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        game_mode = GameMode::battle;
        updates_per_frame = 0;
        settings_options.disable_tutorial = 0;
        game_state.ui.hud_view = hud_view_first_vendor;
        game_state.save_slot = 0;
        saves_before = newest_save_revision(0);
    }
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
        game_mode = GameMode::title;
    }
    static const std::vector<OnboardingMessage>& queue(TipContext context) {
        return game_state.ui.onboarding_queues[context];
    }
    static std::vector<std::string> keys(TipContext context) {
        std::vector<std::string> out;
        for (const OnboardingMessage& m : queue(context)) out.push_back(m.text_key);
        return out;
    }
    static int32_t* shown() { return game_state.ui.tip_shown_flags; }
    size_t saves() const { return saves_written_after(saves_before, 0); }
    uint64_t saves_before = 0;
};

TEST_F(Tips, ALostFirstLevelShowsUpgradesThenLoseFirstBattleOneAFrame) {
    game_state.losses_in_row = 1;
    update_tips();
    EXPECT_EQ(keys(tip_context_vendor_list), (std::vector<std::string>{"tip-upgrades"}));
    EXPECT_EQ(shown()[1], 1);
    EXPECT_EQ(shown()[10], 0);
    EXPECT_EQ(saves(), 1u);
    update_tips();
    EXPECT_EQ(keys(tip_context_vendor_list), (std::vector<std::string>{"tip-upgrades", "tip-lose-first-battle"}));
    EXPECT_EQ(saves(), 2u);
    update_tips();  // both marked: nothing more
    EXPECT_EQ(queue(tip_context_vendor_list).size(), 2u);
    // A tip waits for its dismissal, never for a clock.
    const OnboardingMessage& m = queue(tip_context_vendor_list).front();
    EXPECT_TRUE(m.is_contextual_tip);
    EXPECT_EQ(m.lifetime, std::numeric_limits<double>::max());
    EXPECT_EQ(m.x, 250);
    EXPECT_EQ(m.y, -78);
    EXPECT_EQ(m.arrows.size(), 5u);
}

TEST_F(Tips, EachTipWaitsForItsOwnView) {
    game_state.ui.hud_view = hud_view_prestige;
    update_tips();
    EXPECT_EQ(keys(tip_context_prestige_view), (std::vector<std::string>{"tip-tree"}));
    update_tips();
    EXPECT_EQ(queue(tip_context_prestige_view).size(), 1u);  // "trials" needs its row bought
    game_state.upgrade_levels[75] = 1;
    update_tips();
    EXPECT_EQ(keys(tip_context_prestige_view), (std::vector<std::string>{"tip-tree", "tip-trials"}));

    game_state.ui.hud_view = hud_view_first_vendor;
    update_tips();
    EXPECT_EQ(shown()[13], 0);  // "card-power-cost" waits for an open offer
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    update_tips();
    EXPECT_EQ(keys(tip_context_card_offer), (std::vector<std::string>{"tip-card-power-cost"}));
    EXPECT_TRUE(queue(tip_context_vendor_list).empty());
}

TEST_F(Tips, EmptyRowsNeverShowAndASwitchedOffTutorialMarksNothing) {
    for (int row = 0; row < tip_definition_count; ++row) shown()[row] = row == 11 || row == 12 ? 0 : 1;
    for (int view : {0, 1, 6}) {
        game_state.ui.hud_view = view;
        update_tips();
    }
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    update_tips();
    EXPECT_EQ(shown()[11] + shown()[12], 0);
    EXPECT_EQ(saves(), 0u);

    std::fill(shown(), shown() + tip_definition_count, 0);
    game_state.ui.overlay_stack.clear();
    game_state.losses_in_row = 1;
    settings_options.disable_tutorial = 1;
    update_tips();
    EXPECT_EQ(std::count(shown(), shown() + tip_definition_count, 0), tip_definition_count);
    EXPECT_TRUE(queue(tip_context_vendor_list).empty());
}

TEST_F(Tips, ATipSeenInAMissionIsAddedToTheMainSaveOrLoggedWhenItCannotBeRead) {
    game_state.ui.tip_shown_flags[2] = game_state.ui.tip_shown_flags[5] = 1;
    save_current_game();  // the main game's save
    game_state.session_mode = SessionMode::mission;
    std::fill(shown(), shown() + tip_definition_count, 0);  // a mission starts with every flag clear
    game_state.losses_in_row = 1;
    update_tips();
    GameState main_game;
    init_game_state(main_game);
    ASSERT_EQ(read_newest_game_save(save_file_name(0, SessionMode::normal, ""), save_folders(""), main_game), SaveLookup::loaded);
    std::vector<int32_t> flags(main_game.ui.tip_shown_flags, main_game.ui.tip_shown_flags + tip_definition_count);
    EXPECT_EQ(flags, (std::vector<int32_t>{0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Slot 1 has no main save: nothing is written there, the log says why.
    game_state.save_slot = 1;
    reset_log_for_tests();
    update_tips();  // "lose-first-battle"
    EXPECT_EQ(newest_save_revision(1, SessionMode::normal), 0u);
    std::ifstream log(app_data_dir_path() + "/log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("read_save failed POWIJ520FJ33"), std::string::npos);
}

TEST_F(Tips, ClearingRemovesTheTipsAndKeepsOtherNotes) {
    queue_onboarding_message("gold", "", {}, 2.0, 250, -158, {}, nullptr, nullptr, false);
    show_tip(1);
    game_state.ui.hud_view = hud_view_prestige;
    show_tip(6);
    clear_onboarding_messages();
    ASSERT_EQ(queue(tip_context_vendor_list).size(), 1u);
    EXPECT_EQ(queue(tip_context_vendor_list).front().text, "gold");
    EXPECT_TRUE(queue(tip_context_prestige_view).empty());
}

// Ticks of 1/60 s for `seconds`; returns how many times a parchment began to
// unroll (each with its sound).
int advance_for(double seconds) {
    int unrolls = 0;
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
        advance_onboarding_message(1.0 / 60);
        const OnboardingMessage* m = shown_onboarding_message();
        if (m && m->elapsed == 1.0 / 60) ++unrolls;
    }
    return unrolls;
}

// From no tip met and none queued, in the first vendor view: a lost level
// shows "upgrades", a second in.
void show_upgrades_tip_anew() {
    std::fill(game_state.ui.tip_shown_flags, game_state.ui.tip_shown_flags + tip_definition_count, 0);
    for (std::vector<OnboardingMessage>& q : game_state.ui.onboarding_queues) q.clear();
    game_state.ui.hud_view = hud_view_first_vendor;
    game_state.losses_in_row = 1;
    update_tips();
    advance_for(1);
}

// A shown tip whose trigger drops for less than the settle time stays as it
// is; one that stays false for it rolls up and waits unseen while the next
// message shows, and unrolls afresh only once its trigger has held again for
// the settle time.
TEST_F(Tips, ATipRollsUpAndUnrollsOnlyWhenItsTriggerHasChangedForAWhile) {
    const double settle = onboarding_trigger_settle_seconds;
    game_state.losses_in_row = 1;
    update_tips();  // "upgrades"
    queue_onboarding_message("gold", "", {}, 2.0, 250, -158, {}, nullptr, nullptr, false);
    EXPECT_EQ(advance_for(1), 1);
    ASSERT_NE(shown_onboarding_message(), nullptr);
    EXPECT_EQ(shown_onboarding_message()->text_key, "tip-upgrades");

    // Dropping and coming back, again and again, within the settle time.
    for (int i = 0; i < 4; ++i) {
        game_state.losses_in_row = 0;
        EXPECT_EQ(advance_for(settle - 0.1), 0);
        game_state.losses_in_row = 1;
        EXPECT_EQ(advance_for(0.1), 0);
    }
    ASSERT_EQ(shown_onboarding_message(), &queue(tip_context_vendor_list).front());
    EXPECT_EQ(onboarding_unroll(shown_onboarding_message()->elapsed, shown_onboarding_message()->lifetime), 1.0f);

    game_state.losses_in_row = 0;  // a level won, for good
    advance_for(settle - 0.05);
    EXPECT_EQ(queue(tip_context_vendor_list).front().lifetime, std::numeric_limits<double>::max());
    advance_for(0.1);
    ASSERT_EQ(shown_onboarding_message(), &queue(tip_context_vendor_list).front());  // rolling up
    EXPECT_LE(queue(tip_context_vendor_list).front().lifetime - queue(tip_context_vendor_list).front().elapsed, 0.3);
    EXPECT_EQ(advance_for(0.3), 1);  // rolled up; the note unrolls
    ASSERT_EQ(queue(tip_context_vendor_list).size(), 2u);
    EXPECT_EQ(queue(tip_context_vendor_list).front().elapsed, 0.0);
    EXPECT_EQ(queue(tip_context_vendor_list).front().lifetime, std::numeric_limits<double>::max());
    EXPECT_FALSE(queue(tip_context_vendor_list).front().opening_sound_played);
    ASSERT_NE(shown_onboarding_message(), nullptr);
    EXPECT_EQ(shown_onboarding_message()->text, "gold");
    advance_for(2.1);
    EXPECT_EQ(shown_onboarding_message(), nullptr);
    ASSERT_EQ(queue(tip_context_vendor_list).size(), 1u);

    // Holding again for moments brings nothing back.
    for (int i = 0; i < 4; ++i) {
        game_state.losses_in_row = 1;
        EXPECT_EQ(advance_for(settle - 0.1), 0);
        game_state.losses_in_row = 0;
        EXPECT_EQ(advance_for(0.1), 0);
    }
    EXPECT_EQ(queue(tip_context_vendor_list).front().elapsed, 0.0);  // waited without ageing

    game_state.losses_in_row = 1;
    EXPECT_EQ(advance_for(settle - 0.05), 0);
    EXPECT_EQ(shown_onboarding_message(), nullptr);
    EXPECT_EQ(advance_for(0.1), 1);
    ASSERT_EQ(shown_onboarding_message(), &queue(tip_context_vendor_list).front());
    EXPECT_GT(queue(tip_context_vendor_list).front().elapsed, 0.0);
}

// The upgrades tip shown in the first vendor view; the cards view current
// while its trigger (a lost level) has stopped holding for `away` seconds,
// then back: what the first frame back shows.
TEST_F(Tips, ATipsTriggerIsTimedWhileAnotherViewIsCurrent) {
    const double settle = onboarding_trigger_settle_seconds;
    struct Case {
        double away;           // seconds in the cards view with the trigger failing
        bool holds_again;      // the trigger holds again as the view comes back
        bool shown_when_back;  // unrolled on the first frame back
    };
    for (const Case c : {Case{settle + 0.2, false, false}, Case{settle - 0.2, false, true},
                         Case{settle + 0.2, true, true}}) {
        SCOPED_TRACE(c.away);
        SCOPED_TRACE(c.holds_again);
        show_upgrades_tip_anew();
        const double elapsed = queue(tip_context_vendor_list).front().elapsed;
        game_state.ui.hud_view = hud_view_cards;
        game_state.losses_in_row = 0;
        EXPECT_EQ(advance_for(c.away), 0);
        EXPECT_EQ(queue(tip_context_vendor_list).front().elapsed, elapsed);  // waited without ageing
        if (c.holds_again) game_state.losses_in_row = 1;
        game_state.ui.hud_view = hud_view_first_vendor;
        advance_for(1.0 / 60);
        const OnboardingMessage& tip = queue(tip_context_vendor_list).front();
        if (!c.shown_when_back) {
            EXPECT_EQ(shown_onboarding_message(), nullptr);
            EXPECT_EQ(tip.elapsed, 0.0);  // rolled up, waiting for its trigger again
            EXPECT_FALSE(tip.opening_sound_played);
            continue;
        }
        ASSERT_EQ(shown_onboarding_message(), &tip);
        EXPECT_EQ(onboarding_unroll(tip.elapsed, tip.lifetime), 1.0f);
        if (c.holds_again) continue;
        // The time it failed while away counts: it rolls up once the rest has passed.
        advance_for(settle - c.away - 0.05);
        EXPECT_EQ(tip.lifetime, std::numeric_limits<double>::max());
        advance_for(0.1);
        EXPECT_LE(tip.lifetime - tip.elapsed, 0.3);
    }
}

// Rolled up in its view, the tip waits; its trigger holding again for the
// settle time while another view is current unrolls it on the first frame
// back, and holding for less leaves the rest to wait there.
TEST_F(Tips, ARolledUpTipsTriggerIsTimedWhileAnotherViewIsCurrent) {
    const double settle = onboarding_trigger_settle_seconds;
    for (const double away : {settle + 0.2, settle - 0.2}) {
        SCOPED_TRACE(away);
        show_upgrades_tip_anew();
        game_state.losses_in_row = 0;
        advance_for(settle + 0.5);
        ASSERT_EQ(shown_onboarding_message(), nullptr);
        game_state.ui.hud_view = hud_view_cards;
        game_state.losses_in_row = 1;
        advance_for(away);
        game_state.ui.hud_view = hud_view_first_vendor;
        const int unrolls = advance_for(1.0 / 60);
        if (away > settle) {
            EXPECT_EQ(unrolls, 1);
            continue;
        }
        EXPECT_EQ(unrolls, 0);
        EXPECT_EQ(advance_for(settle - away - 0.05), 0);
        EXPECT_EQ(advance_for(0.1), 1);
    }
}

}  // namespace
