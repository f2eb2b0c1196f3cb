// The tips' conditions on crafted game states, reached through the tip table
// as the tips reach them: which tips a state sets off, the duplicate totem
// offer, and the fireball tip's progress text and dismissal.
#include "ui/onboarding/tip_conditions.h"

#include <gtest/gtest.h>

#include <vector>

#include "content/game_content.h"
#include "content/tip_definitions.h"
#include "fresh_content_tables.h"
#include "platform/localisation.h"
#include "progression/card_price.h"
#include "state/game_state.h"

namespace {

using TipConditions = FreshContentTables;

TEST_F(TipConditions, TipTriggersOnCraftedStates) {
    const auto& tips = game_content.tip_definitions;
    auto fires = [&](int tip) { return tips[size_t(tip)].trigger && tips[size_t(tip)].trigger(); };
    // A fresh game: the first draw is free, so only the drawing and tree tips hold.
    for (int tip = 0; tip < tip_definition_count; ++tip) EXPECT_EQ(fires(tip), tip == 2 || tip == 6) << tip;

    struct Case {
        void (*setup)();
        std::vector<int> fire;
    } cases[] = {
        {[] { game_state.battle_time = 5.01; }, {0, 2, 6}},
        {[] { game_state.fireball_tip_count = 1; }, {0, 2, 6}},
        {[] { game_state.losses_in_row = 1; }, {1, 2, 6, 10}},
        {[] { game_state.losses_in_row = 5; }, {1, 2, 4, 6, 10}},
        {[] { game_state.losses_in_row = 6; game_state.max_level = 21; }, {1, 2, 4, 5, 6, 9, 10}},
        {[] { game_state.losses_in_row = 3; game_state.max_level = 4; game_state.ui.hud_view = hud_view_first_vendor; }, {1, 2, 6, 9, 10}},
        {[] { game_state.losses_in_row = 3; game_state.max_level = 4; game_state.ui.hud_view = hud_view_cards; }, {1, 2, 6, 10}},
        {[] { game_state.player_attributes[attribute_portal].value = 1; }, {2, 3, 6}},
        {[] { game_state.upgrade_levels[75] = 1; }, {2, 6, 7}},
        {[] { game_state.camp_units[7].selected = true; }, {2, 6, 8}},
        {[] { game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU, OVERLAY_CARD_OFFER}; }, {2, 6, 13}},
        {[] { game_state.warband_power_seen = true; }, {2, 6, 14}},
        {[] { game_state.cards_played = 3; game_state.gold = card_draw_price(3); }, {2, 6}},
        {[] { game_state.cards_played = 3; game_state.gold = card_draw_price(3) - 1; }, {6}},
    };
    for (const Case& c : cases) {
        game_state = GameState{};
        c.setup();
        std::vector<int> fired;
        for (int tip = 0; tip < tip_definition_count; ++tip)
            if (fires(tip)) fired.push_back(tip);
        EXPECT_EQ(fired, c.fire);
    }
}

TEST_F(TipConditions, DuplicateTotemCountsOnlyOfferedTotems) {
    auto duplicate = [] { return game_content.tip_definitions[15].trigger(); };
    // A unit or totem card; a totem card's variant is its totem kind.
    auto card = [](int64_t id, UnitOrTotem kind, int32_t variant) {
        Card c;
        c.id = id;
        c.kind = kind;
        c.variant = variant;
        return c;
    };
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.warband[1] = card(1, UnitOrTotem::totem, 5);
    game_state.warband[2] = card(2, UnitOrTotem::totem, 5);
    EXPECT_FALSE(duplicate());  // two owned, none offered
    game_state.warband.erase(2);
    game_state.offered_cards = {card(10, UnitOrTotem::unit, 5)};  // a unit card of the same index is not a totem
    EXPECT_FALSE(duplicate());
    game_state.offered_cards.push_back(card(11, UnitOrTotem::totem, 5));
    EXPECT_TRUE(duplicate());
    game_state.ui.overlay_stack.clear();
    EXPECT_FALSE(duplicate());
    game_state.warband.clear();
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.offered_cards = {card(10, UnitOrTotem::totem, 7), card(11, UnitOrTotem::totem, 7)};  // the same totem offered twice
    EXPECT_TRUE(duplicate());
}

TEST_F(TipConditions, FireballTipProgressAndDismissal) {
    const TipDefinition& tip = game_content.tip_definitions[0];
    active_language_table["tip-fireball-progress"] = "Shot {0}";
    active_language_table["well-done"] = "Well done";
    const char* texts[] = {"Shot 0/3", "Shot 1/3", "Shot 2/3", "Well done"};
    for (int shots = 0; shots <= 3; ++shots) {
        game_state.fireball_tip_count = uint64_t(shots);
        EXPECT_EQ(tip.placeholders.at("value")(), texts[shots]);
        EXPECT_EQ(tip.dismiss_condition(), shots >= 3);
    }
}

}  // namespace
