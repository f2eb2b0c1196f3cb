#include "game/session_flow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "headless_session.h"
#include "save_folder_fixture.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/window.h"
#include "progression/card_draws.h"
#include "progression/card_price.h"
#include "progression/cards.h"
#include "progression/prestige_blight.h"
#include "progression/prestige_tree.h"
#include "progression/progression_services.h"
#include "state/game_state.h"

namespace {

// Sessions run headless over the real content tables, without terrain maps.
struct SessionFlow : testing::Test {
    void SetUp() override {
        begin_headless_sessions();
        // A fast simulation saves nothing; these tests count saves, whatever
        // an earlier test left the frame's update count at.
        updates_per_frame = 0;
    }
    void TearDown() override { end_headless_sessions(); }
    static MissionParameters mission_of(size_t cards) {
        MissionParameters mission;
        mission.active = true;
        mission.mission_id = 3;
        for (size_t i = 0; i < cards; ++i) {
            Card card;
            init_card(card);
            card.definition = uint32_t(i % 4);
            card.variant = int32_t(i);  // tells the cards apart
            mission.cards.push_back(card);
        }
        return mission;
    }
};

TEST_F(SessionFlow, OfflineGoldIsAtMostAWeekAndNothingForATimeInTheFuture) {
    const int64_t now = 1'800'000'000;
    EXPECT_EQ(offline_gold_minutes(now, now - 10 * 86400), 10080);
    EXPECT_EQ(offline_gold_minutes(now, now - 3600), 60);
    EXPECT_EQ(offline_gold_minutes(now, now + 86400), 0);  // a clock set back or a copied save
    EXPECT_EQ(offline_gold_minutes(now, INT64_MIN), 10080);
}

TEST_F(SessionFlow, PrestigeBlightBase) {
    EXPECT_DOUBLE_EQ(prestige_blight_base(59, 123456), 25 + 12.3456);
    EXPECT_DOUBLE_EQ(prestige_blight_base(9, 0), 0);
}

TEST_F(SessionFlow, AMissionDealsAtLeastTwelveCardsInTurn) {
    for (size_t count : {size_t(3), size_t(15)}) {
        start_session(0, {.new_game = true, .mission = mission_of(count), .seed = 5});
        EXPECT_EQ(game_state.session_mode, SessionMode::mission);
        EXPECT_EQ(game_state.mission_id, 3);
        ASSERT_EQ(game_state.mission_card_pool.size(), std::max<size_t>(12, count));
        for (size_t i = 0; i < game_state.mission_card_pool.size(); ++i)
            EXPECT_EQ(game_state.mission_card_pool[i].variant, int32_t(i % count));
        EXPECT_EQ(game_state.warband.size(), count);
    }
}

TEST_F(SessionFlow, ANewGameStartsLevelOneWithItsStartingCardAndSeed) {
    const uint64_t before = newest_save_revision(1);
    start_normal_session(1, true);
    EXPECT_EQ(game_mode, GameMode::battle);
    EXPECT_EQ(game_state.save_slot, 1);
    EXPECT_EQ(game_state.current_level, 1);
    ASSERT_EQ(game_state.warband.size(), 1u);
    const Card& card = game_state.warband.begin()->second;
    EXPECT_EQ(card.definition, 0u);
    EXPECT_TRUE(card.active);
    EXPECT_FLOAT_EQ(card.camp_position[0], 554 + 170 * (1 - game_content.unit_definitions[0].formation_position));
    EXPECT_GT(saves_written_after(before, 1), 0u);
    // The starting card was no free draw: the first draw the player pays for costs 10.
    EXPECT_EQ(card_draw_price(next_card_draw_number()), 10);
    EXPECT_FALSE(game_state.battle_units.empty());  // the warband and the first wave

    start_session(0, {.new_game = true, .seed = 4242});
    EXPECT_EQ(game_state.session_seed, 4242);
    // A continued game of a slot that holds no save starts afresh.
    start_normal_session(2, false);
    EXPECT_EQ(game_state.warband.size(), 1u);
}

TEST_F(SessionFlow, ResetsLeaveThreeFreshWorldsAndEmptyMaps) {
    start_normal_session(0, true);
    const int64_t first_ids = unit_id_counter;
    const b2WorldId old_world = game_state.battle_world;
    reset_session_state();
    reset_session_state();
    EXPECT_FALSE(b2World_IsValid(old_world));
    EXPECT_TRUE(b2World_IsValid(game_state.battle_world));
    EXPECT_TRUE(b2World_IsValid(game_state.camp_world));
    EXPECT_TRUE(b2World_IsValid(game_state.coin_world));
    EXPECT_TRUE(game_state.battle_units.empty());
    EXPECT_TRUE(game_state.camp_units.empty());
    EXPECT_EQ(game_state.prestige_purchases.size(), game_content.prestige_tree_nodes.size());
    // Ids go on rising: a new session's units come after the last session's.
    start_normal_session(0, true);
    ASSERT_FALSE(game_state.battle_units.empty());
    EXPECT_GT(game_state.battle_units.begin()->first, first_ids);
}

TEST_F(SessionFlow, APrestigeKeepsOnlyTheKeptRowsAndRowZero) {
    start_normal_session(0, true);
    size_t kept = 0, other = 0;
    for (size_t row = 1; row < game_content.upgrade_definitions.size(); ++row) {
        const ContentDefinition& d = game_content.upgrade_definitions[row];
        if (d.kept_over_prestige && d.vendor != vendor_accursed_elf && !kept) kept = row;
        if (!d.kept_over_prestige && d.vendor != vendor_accursed_elf && d.max_level == 0 && !other) other = row;
    }
    ASSERT_TRUE(kept && other);
    // At its cap, so that the set-up refunds nothing.
    const uint32_t kept_level = game_content.upgrade_definitions[kept].max_level > 0
                                    ? uint32_t(game_content.upgrade_definitions[kept].max_level)
                                    : 3u;
    game_state.upgrade_levels[kept] = kept_level;
    game_state.upgrade_levels[other] = 4;
    game_state.upgrade_levels[0] = 0;
    game_state.max_level = 59;
    game_state.blight = 7;
    game_state.gold = 500;
    game_state.session_seed = 11;
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    perform_prestige();
    EXPECT_EQ(game_state.prestige_count, 1);
    EXPECT_EQ(game_state.upgrade_levels[kept], kept_level);
    EXPECT_EQ(game_state.upgrade_levels[other], 0u);
    EXPECT_EQ(game_state.upgrade_levels[0], 1u);
    EXPECT_EQ(game_state.max_level, 1);
    EXPECT_EQ(game_state.gold, 0);
    EXPECT_GE(game_state.blight, 7 + 25);
    EXPECT_NE(game_state.session_seed, 11);
    EXPECT_TRUE(game_state.warband.empty());  // after a rebirth the first card is drawn
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
}

TEST_F(SessionFlow, BoughtPrestigeNodesStayBoughtAndApplyAfterAPrestige) {
    start_normal_session(0, true);
    game_state.blight = 8 + 24;
    for (uint32_t node : {0u, 8u}) {  // the root and "warpath"
        game_state.player_attributes[attribute_accursed_elf].value = 1;  // each purchase recomputes it
        buy_prestige_node(node);
    }
    ASSERT_NE(game_state.prestige_purchases[8].bought, 0u);
    perform_prestige();
    EXPECT_EQ(game_state.prestige_purchases.size(), game_content.prestige_tree_nodes.size());
    EXPECT_NE(game_state.prestige_purchases[0].bought, 0u);
    EXPECT_NE(game_state.prestige_purchases[8].bought, 0u);
    EXPECT_GT(game_state.player_attributes[attribute_warpath].value, 0);
}

// The rebirth's free offer is all chieftains even with a mission reward
// enshrined: the queued card waits for the first paid draw, and only the play
// from that offer uses it up.
TEST_F(SessionFlow, ARebirthOffersOnlyChieftainsAndTheEnshrinedCardWaitsForThePaidDraw) {
    start_normal_session(0, true);
    Card enshrined;
    init_card(enshrined);
    enshrined.definition = 1;
    enshrined.attributes = {CardAttributeRoll{0, 4, {0.123456}}};  // no draw rolls this
    game_state.enshrined_cards = {enshrined};
    game_state.max_level = 59;
    perform_prestige();
    ASSERT_EQ(game_state.card_queue.size(), 1u);
    ASSERT_FALSE(game_state.offered_cards.empty());
    for (const Card& card : game_state.offered_cards) EXPECT_TRUE(card.chieftain.present);

    play_card(Card(game_state.offered_cards.back()), true, 0, 0, 0);
    EXPECT_TRUE(game_state.chieftain.present);
    ASSERT_EQ(game_state.card_queue.size(), 1u);

    game_state.gold = 1e12;
    draw_cards({});
    const auto is_enshrined = [&](const Card& card) {
        return card.definition == enshrined.definition && card.attributes.size() == 1 &&
               card.attributes[0].qualities == enshrined.attributes[0].qualities;
    };
    EXPECT_EQ(std::count_if(game_state.offered_cards.begin(), game_state.offered_cards.end(), is_enshrined), 1);
    play_card(Card(game_state.offered_cards.front()), false, 0, 0, 0);
    EXPECT_TRUE(game_state.card_queue.empty());
}

// Quitting happens inside a UI call: it must return to the caller and leave
// the ending to the main loop, after the save.
TEST_F(SessionFlow, QuitSavesAndAsksTheLoopToEnd) {
    // A normal game's state, whatever an earlier test left (a trial's state
    // saves to the trial's file).
    init_game_state(game_state);
    game_state.save_slot = 2;
    const uint64_t before = newest_save_revision(2);
    quit_requested = false;
    quit_game();
    EXPECT_EQ(saves_written_after(before, 2), 1u);
    EXPECT_TRUE(quit_requested);
    quit_requested = false;
}

}  // namespace
