/*
 * Checks the rules and data that the content tables hold for trials, tips, lore and unit
 * categories, and the price of drawing a card. Many of the rules are functions stored in table
 * rows that read the global game_state and the active language table, so a test sets up those
 * globals, calls the function through its row and compares the outcome. The fixture resets both
 * globals around each of its tests and builds the tables anew before it. The card price test runs
 * without the fixture and clears the state itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/game_content.h"
#include "content/lore_tables.h"
#include "content/tip_definitions.h"
#include "content/trial_definitions.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "progression/card_price.h"
#include "state/game_state.h"
#include "ui/descriptions/keyword_descriptions.h"

namespace {

// The tables are rebuilt before each test but not restored after it. A test may therefore change
// rows of game_content, as the rage test does, because the next SetUp writes them again.
class ContentTables : public testing::Test {
protected:
    void SetUp() override {
        reset_localisation_for_tests();
        game_state = GameState{};
        init_content_tables();
    }
    void TearDown() override {
        reset_localisation_for_tests();
        game_state = GameState{};
    }
};

}  // namespace

TEST_F(ContentTables, TrialsEnabledProgressAndRewards) {
    const auto& trials = game_content.trial_definitions;
    for (int i = 0; i < trial_definition_count; ++i) {
        // These six are the only enabled trials; the loop also proves that the others are switched
        // off.
        bool enabled = i == 0 || i == 1 || i == 2 || i == 3 || i == 5 || i == 7;
        EXPECT_EQ(trials[size_t(i)].enabled, enabled ? 1 : 0) << i;
        EXPECT_EQ(trials[size_t(i)].icon, "wip-challenge");
        ASSERT_EQ(trials[size_t(i)].rewards.size(), 1u);
        const AttributeModifier& reward = trials[size_t(i)].rewards[0];
        EXPECT_EQ(reward.target_tags, 0x1u);
        EXPECT_EQ(reward.attribute, attribute_damage);
        EXPECT_EQ(reward.operation, modifier_multiplier);
        // The same single reward for each trial: damage times 1.05, so 100 becomes 105.
        EXPECT_EQ(reward.values, std::vector<double>{1.05});
        if (i >= 4) {
            EXPECT_TRUE(trials[size_t(i)].description_values.empty()) << i;
        }
    }
    EXPECT_TRUE(trials[7].restrictions.empty());
    EXPECT_EQ(trials[2].description_values, (std::vector<std::string>{"25%", "25%", "4"}));
    EXPECT_EQ(trials[1].description_values, (std::vector<std::string>{"30%", "100%"}));
    ASSERT_EQ(trials[5].restrictions.size(), 5u);
    EXPECT_EQ(trials[5].restrictions[0].inverted, 1);
    EXPECT_EQ(trials[5].restrictions[1].values, std::vector<double>{-1.0});
    EXPECT_EQ(trials[3].restrictions[1].target_kind, 3);  // the shaman

    // Sets a known text pattern, so the result below does not depend on a language file.
    active_language_table["challenge-progress"] = "{0} of {1}";
    struct Case {
        int32_t highest;
        // The expected values count from level 1 and fit (highest - 1) / 60: level 1 gives 0,
        // level 31 gives 30 / 60 = 0.5 and level 61 gives 1. The text shows the stored level
        // unchanged.
        float fraction;
    } cases[] = {{1, 0.0f}, {31, 0.5f}, {61, 1.0f}};
    for (const Case& c : cases) {
        game_state.max_level = c.highest;
        TrialProgress progress;
        trials[0].progress(progress, 0);
        EXPECT_FLOAT_EQ(progress.fraction, c.fraction);
        EXPECT_EQ(progress.text, std::to_string(c.highest) + " of 60");
    }
}

TEST_F(ContentTables, TipTriggersOnCraftedStates) {
    const auto& tips = game_content.tip_definitions;
    // Some tips have no trigger, such as tip 11, and calling an empty one would fail. Such a tip
    // counts as not firing.
    auto fires = [&](int tip) { return tips[size_t(tip)].trigger && tips[size_t(tip)].trigger(); };
    // A fresh game: the first draw is free, so only the drawing and tree tips hold.
    for (int tip = 0; tip < tip_definition_count; ++tip) EXPECT_EQ(fires(tip), tip == 2 || tip == 6) << tip;
    EXPECT_EQ(tips[11].context, 4);
    EXPECT_EQ(tips[12].context, 4);
    EXPECT_EQ(tips[11].trigger, nullptr);

    struct Case {
        // The lambdas below capture nothing, so they convert to plain function pointers; they can
        // only act through game_state.
        void (*setup)();
        // Lists each tip that fires, in rising order, not just the one the case is about. Tips 2
        // and 6 hold on a fresh state and so appear throughout, until the last case leaves the
        // gold one short of the price and tip 2 drops out. The two cases with three losses differ
        // only in hud_view, and only tip 9 changes with it.
        std::vector<int> fire;
    } cases[] = {
        {[] { game_state.battle_time = 5.01; }, {0, 2, 6}},
        {[] { game_state.fireball_tip_count = 1; }, {0, 2, 6}},
        {[] { game_state.losses_in_row = 1; }, {1, 2, 6, 10}},
        {[] { game_state.losses_in_row = 5; }, {1, 2, 4, 6, 10}},
        {[] { game_state.losses_in_row = 6; game_state.max_level = 21; }, {1, 2, 4, 5, 6, 9, 10}},
        {[] { game_state.losses_in_row = 3; game_state.max_level = 4; game_state.ui.hud_view = 1; }, {1, 2, 6, 9, 10}},
        {[] { game_state.losses_in_row = 3; game_state.max_level = 4; game_state.ui.hud_view = 0; }, {1, 2, 6, 10}},
        {[] { game_state.player_attributes[attribute_portal].value = 1; }, {2, 3, 6}},
        {[] { game_state.upgrade_levels[75] = 1; }, {2, 6, 7}},
        {[] { game_state.camp_units[7].selected = true; }, {2, 6, 8}},
        {[] { game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU, OVERLAY_CARD_OFFER}; }, {2, 6, 13}},
        {[] { game_state.warband_power_tip_flag = true; }, {2, 6, 14}},
        {[] { game_state.cards_played = 3; game_state.gold = card_draw_price(3); }, {2, 6}},
        {[] { game_state.cards_played = 3; game_state.gold = card_draw_price(3) - 1; }, {6}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state, as the conditions of the case before would
        // otherwise add their tips.
        game_state = GameState{};
        c.setup();
        std::vector<int> fired;
        for (int tip = 0; tip < tip_definition_count; ++tip)
            if (fires(tip)) fired.push_back(tip);
        EXPECT_EQ(fired, c.fire);
    }
}

TEST_F(ContentTables, DuplicateTotemCountsOnlyOfferedTotems) {
    auto duplicate = [] { return game_content.tip_definitions[15].trigger(); };
    // A card of kind 0 (unit) or 1 (totem); a totem card's variant is its totem kind.
    auto card = [](int64_t id, int32_t kind, int32_t variant) {
        Card c;
        c.id = id;
        c.kind = kind;
        c.variant = variant;
        return c;
    };
    // The tip needs the card offer to be open, so the first result below is false because of the
    // cards and not because of the overlay.
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.warband[1] = card(1, 1, 5);
    game_state.warband[2] = card(2, 1, 5);
    EXPECT_FALSE(duplicate());  // two owned, none offered
    // Leaves one owned totem of kind 5, which alone is no duplicate.
    game_state.warband.erase(2);
    game_state.offered_cards = {card(10, 0, 5)};  // a unit card of the same index is not a totem
    EXPECT_FALSE(duplicate());
    // One owned and one offered totem of kind 5 now make a pair.
    game_state.offered_cards.push_back(card(11, 1, 5));
    EXPECT_TRUE(duplicate());
    // The cards stay as they are; closing the offer alone must silence the tip.
    game_state.ui.overlay_stack.clear();
    EXPECT_FALSE(duplicate());
    // With nothing owned, the pair can come only from the offer itself.
    game_state.warband.clear();
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.offered_cards = {card(10, 1, 7), card(11, 1, 7)};  // the same totem offered twice
    EXPECT_TRUE(duplicate());
}

TEST_F(ContentTables, FireballTipProgressAndDismissal) {
    const TipDefinition& tip = game_content.tip_definitions[0];
    active_language_table["tip-fireball-progress"] = "Shot {0}";
    active_language_table["well-done"] = "Well done";
    const char* texts[] = {"Shot 0/3", "Shot 1/3", "Shot 2/3", "Well done"};
    for (int shots = 0; shots <= 3; ++shots) {
        game_state.fireball_tip_count = uint64_t(shots);
        // The placeholder is a function and not a stored text, so it follows the counter on each
        // call. At the third shot the text changes and the tip may be dismissed, both at the same
        // count.
        EXPECT_EQ(tip.placeholders.at("value")(), texts[shots]);
        EXPECT_EQ(tip.dismiss_condition(), shots >= 3);
    }
    // Angles are kept in radians: -45 degrees is about -0.785, and the 105 degrees below are about
    // 1.833.
    EXPECT_NEAR(game_content.tip_definitions[3].pointers[1].angle, -3.14159265 / 4, 1e-6);
    EXPECT_NEAR(tip.pointers[0].angle, 105 * 3.14159265 / 180, 1e-6);
}

TEST_F(ContentTables, LoreTables) {
    ASSERT_EQ(game_content.intro_slides.size(), 5u);
    EXPECT_EQ(game_content.intro_slides[1].text, "intro-line-1");
    EXPECT_EQ(game_content.intro_slides[4].seconds, 4.0f);
    EXPECT_EQ(game_content.enemy_chieftain_name_parts.size(), 37u);
    EXPECT_EQ(game_content.enemy_chieftain_epithets.size(), 42u);
    EXPECT_EQ(game_content.enemy_chieftain_epithets.back(), "wrecker");
    EXPECT_EQ(game_content.vendor_definitions[5].key, "accursed-elf");
    // Colour channels are stored from 0 to 1, so 249 of 255 becomes about 0.976.
    EXPECT_FLOAT_EQ(game_content.vendor_definitions[0].colour[2], 249 / 255.0f);
    EXPECT_FALSE(game_content.spell_definitions[0].needs_target);
    EXPECT_TRUE(game_content.spell_definitions[0].placement_effect.empty());
    EXPECT_EQ(game_content.spell_definitions[1].unlock_attribute, attribute_black_hole_spell);
    EXPECT_EQ(game_content.trait_keywords.size(), 10u);
    // The singular and the plural are separate keys and must give the same description and colour,
    // whichever form a text uses.
    const TraitKeyword& a = game_content.trait_keywords.at("spellcaster");
    const TraitKeyword& b = game_content.trait_keywords.at("spellcasters");
    EXPECT_EQ(a.description, b.description);
    // The four channels are copied into vectors because comparing the arrays directly would
    // compare addresses.
    EXPECT_EQ(std::vector<float>(a.colour, a.colour + 4), std::vector<float>(b.colour, b.colour + 4));
}

TEST_F(ContentTables, UnitKindsInCategoryListEachKindOnceAscending) {
    std::string text = unit_kinds_in_category(0x4001);
    std::vector<int32_t> kinds;
    // A unit must carry both bits of the mask: tags 0x4003 match, while 0x4000 alone does not.
    // Several rows can share a kind, so a kind already in the list is skipped.
    for (const UnitDefinition& d : game_content.unit_definitions)
        if ((d.tags & 0x4001) == 0x4001 && d.kind && std::find(kinds.begin(), kinds.end(), d.kind) == kinds.end())
            kinds.push_back(d.kind);
    std::sort(kinds.begin(), kinds.end());
    std::string expected;
    for (int32_t k : kinds) expected += (expected.empty() ? "" : ", ") + translate(unit_kind_name(k));
    // Without this an empty list would match an empty text and the test would prove nothing.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(category_contents_text(0x4001), "unit-category-containing: " + expected);
}

TEST_F(ContentTables, RageDescriptionLeavesTheGeneratorAlone) {
    active_language_table["rage-description"] = "{0}|{1}|{2}";
    // The values are fractions: 0.2 reads as +20% and -0.1 as -10%. The first two are changes and
    // carry a sign; the healing share is an amount and has none.
    game_content.unit_definitions[0].base_values[attribute_rage_attack_speed_increase] = 0.2;
    game_content.unit_definitions[0].base_values[attribute_rage_movement_speed_increase] = -0.1;
    game_content.unit_definitions[0].base_values[attribute_heal_percent_when_in_rage] = 0.2;
    // Showing a text must not draw random numbers, as that would shift whatever the game draws
    // next. A known state makes any draw visible.
    game_rng_state = 12345;
    EXPECT_EQ(rage_description(), "+20%|-10%|20%");
    EXPECT_EQ(game_rng_state, 12345u);
}

TEST(CardPrice, Examples) {
    game_state = GameState{};
    // The first draw is free; the lower limit of 1 checked below does not apply to it.
    EXPECT_EQ(card_draw_price(0), 0);
    EXPECT_EQ(card_draw_price(1), 10);   // 8 x 1.3 = 10.4
    EXPECT_EQ(card_draw_price(11), std::round(8 * std::pow(1.3, 11)));
    // From the twelfth draw on the price grows by 1.4 instead of 1.3. Rounding comes last: 143.37
    // x 1.4 = 200.7 gives 201, whereas rounding to 143 first would give 200.
    EXPECT_EQ(card_draw_price(12), std::round(8 * std::pow(1.3, 11) * 1.4));
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 1.0;
    // Fits a division by 1 + efficiency: 10.4 / 2 = 5.2, rounded to 5. With 100 it would be 10.4 /
    // 101, about 0.1, which the limit lifts to 1.
    EXPECT_EQ(card_draw_price(1), 5);
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 100.0;
    EXPECT_EQ(card_draw_price(1), 1);  // never below 1
    // No fixture cleans up here, and the attribute set above would otherwise make cards cheaper in
    // later tests.
    game_state = GameState{};
}
