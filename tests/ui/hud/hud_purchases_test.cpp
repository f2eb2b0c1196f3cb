// What the vendor bar's badges and the currency bar's texts are made of, over
// the real upgrade table and prestige tree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/attributes.h"
#include "content/game_content.h"
#include "progression/prestige_tree.h"
#include "state/game_state.h"
#include "ui/hud/currency_bar.h"
#include "ui/hud/vendor_bar.h"
#include "ui/hud/level_panel.h"

namespace {

// Pins down when an upgrade or a prestige node counts as affordable, which vendor badges light,
// and what the gold, blight, power and level texts say. The tests write straight into the global
// game_state and game_content, then call the HUD functions, which read those globals as well as
// their arguments. The content tables come before the game state, and the prestige purchases are
// then sized from the node table. Within a test the steps build on one another: gold, unlocks and
// mutes set early still hold in later checks, so their order matters.
struct HudPurchases : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        game_state.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
    }
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
    }
    // The first upgrade row that passes `test`; fails the test when none does.
    static uint32_t find_row(const std::function<bool(const ContentDefinition&)>& test) {
        for (uint32_t row = 0; row < upgrade_definition_count; ++row)
            if (test(game_content.upgrade_definitions[row])) return row;
        ADD_FAILURE() << "no such row";
        return 0;
    }
    static double gold_price(uint32_t row) {
        double gold = 0, blight = 0;
        // Asks with no gold and no blight: the answer is ignored, and the price still comes back
        // through the two pointers. The level passed is the one already owned, so this is the
        // price of the next level.
        can_afford_purchase(row, no_prestige_node, game_state.upgrade_levels[row], 0, 0, &gold, &blight);
        return gold;
    }
    static bool affordable(uint32_t row) {
        return can_afford_purchase(row, no_prestige_node, game_state.upgrade_levels[row], game_state.gold,
                                   game_state.blight);
    }
};

bool plain(const ContentDefinition& d) { return d.enabled && d.prerequisites.empty() && !d.excluded_in_trials; }

TEST_F(HudPurchases, AnUpgradeIsAffordableWhenOpenAvailableAndCoveredToTheCoin) {
    GameState& g = game_state;
    // A nonzero max_level makes the later "maxed" step a real change from level 0, and a first
    // cost of at least 1 leaves room for a price just below it.
    const uint32_t row = find_row([](const ContentDefinition& d) {
        return plain(d) && d.vendor == vendor_high_shaman && d.max_level != 0 && !d.gold_costs.empty() && d.gold_costs[0] >= 1;
    });
    const double price = gold_price(row);
    ASSERT_GT(price, 0);
    g.gold = price;  // a price equal to the gold in hand is affordable
    EXPECT_TRUE(affordable(row));
    // The largest double below the price: the comparison has no tolerance, so even this shortfall
    // refuses.
    g.gold = std::nextafter(price, 0.0);
    EXPECT_FALSE(affordable(row));
    g.gold = price;

    game_content.upgrade_definitions[row].enabled = 0;
    EXPECT_FALSE(affordable(row)) << "disabled";
    game_content.upgrade_definitions[row].enabled = 1;
    g.upgrade_levels[row] = uint32_t(game_content.upgrade_definitions[row].max_level);
    // Level 0 and 1e300 of both currencies are passed, so the refusal comes from the level held in
    // game_state, not from the level argument or the price.
    EXPECT_FALSE(can_afford_purchase(row, no_prestige_node, 0, 1e300, 1e300)) << "maxed";
    g.upgrade_levels[row] = 0;

    const uint32_t alchemist_row = find_row([](const ContentDefinition& d) { return plain(d) && d.vendor == vendor_alchemist; });
    // From here to the end of the test money is no obstacle, so each refusal below comes from the
    // condition its own step sets up.
    g.gold = g.blight = 1e300;
    EXPECT_FALSE(affordable(alchemist_row)) << "vendor locked";
    g.player_attributes[attribute_alchemist].value = 1;
    EXPECT_TRUE(affordable(alchemist_row));

    const uint32_t trial_row = find_row([](const ContentDefinition& d) {
        return d.enabled && d.excluded_in_trials && d.prerequisites.empty() && d.vendor == vendor_high_shaman;
    });
    EXPECT_TRUE(affordable(trial_row));
    g.session_mode = SessionMode::trial;
    EXPECT_FALSE(affordable(trial_row)) << "not in trials";
    g.session_mode = SessionMode::normal;

    const uint32_t needy = find_row([](const ContentDefinition& d) {
        return d.enabled && d.vendor == vendor_high_shaman && !d.excluded_in_trials && d.prerequisites.size() == 1;
    });
    const UpgradePrerequisite need = game_content.upgrade_definitions[needy].prerequisites[0];
    // The needed level itself is enough: with a need of level 3, level 2 refuses and level 3 opens
    // the row.
    g.upgrade_levels[size_t(need.upgrade_row)] = uint32_t(need.level) - 1;
    EXPECT_FALSE(affordable(needy)) << "prerequisite short by a level";
    g.upgrade_levels[size_t(need.upgrade_row)] = uint32_t(need.level);
    EXPECT_TRUE(affordable(needy));
}

TEST_F(HudPurchases, APrestigeNodeCostsBlightByItsTierAndSizeAndIsBoughtOnce) {
    GameState& g = game_state;
    g.player_attributes[attribute_accursed_elf].value = 1;
    const auto& nodes = game_content.prestige_tree_nodes;
    ASSERT_GT(nodes.size(), 1u);
    const uint32_t node = 1;
    // The price is 3^tier times 2^(size + 1): tier 2 with size 0 costs 9 * 2 = 18, tier 1 with
    // size 1 costs 3 * 4 = 12.
    const double expected = std::pow(3.0, nodes[node].tier) * std::pow(2.0, nodes[node].size + 1);
    double gold = -1, blight = -1;
    EXPECT_TRUE(can_afford_purchase(0, int32_t(node), 0, 0, expected, &gold, &blight));
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(blight, expected);
    // Gold cannot stand in for blight: 1e300 gold does not cover the one blight missing.
    EXPECT_FALSE(can_afford_purchase(0, int32_t(node), 0, 1e300, expected - 1));
    g.prestige_purchases[node].bought = 1;
    EXPECT_FALSE(can_afford_purchase(0, int32_t(node), 0, 1e300, 1e300)) << "bought";
    EXPECT_FALSE(can_afford_purchase(0, int32_t(nodes.size()), 0, 1e300, 1e300)) << "no such node";
}

TEST_F(HudPurchases, MutedUpgradesAndNodesNeverLightABadge) {
    GameState& g = game_state;
    g.gold = g.blight = 1e300;
    g.ui.hud_view = hud_view_cards;  // every vendor view closed
    // The result is a bit mask over the vendors: bit 0 is the high shaman, and bit 5, tested
    // below, the accursed elf with the prestige tree.
    EXPECT_EQ(compute_available_purchases(), 1u);  // only the high shaman is open

    // Mute every row of the shaman but one; that one still lights the badge.
    const uint32_t kept = find_row([](const ContentDefinition& d) { return plain(d) && d.vendor == vendor_high_shaman; });
    for (uint32_t row = 0; row < upgrade_definition_count; ++row)
        g.upgrade_flags[row] = game_content.upgrade_definitions[row].vendor == vendor_high_shaman && row != kept;
    EXPECT_EQ(compute_available_purchases(), 1u);
    g.upgrade_flags[kept] = true;
    EXPECT_EQ(compute_available_purchases(), 0u);

    // The prestige tree: the root is reachable; muted it lights nothing until
    // a bought neighbour makes another node reachable.
    g.player_attributes[attribute_accursed_elf].value = 1;
    EXPECT_EQ(compute_available_purchases(), 1u << 5);
    for (PrestigePurchase& p : g.prestige_purchases) p.muted = true;
    EXPECT_EQ(compute_available_purchases(), 0u);
    // The root becomes bought and stays muted, and the one node unmuted next is its neighbour, so
    // the returning bit can come from that node alone.
    g.prestige_purchases[0] = {1, true};
    const uint32_t neighbour = game_content.prestige_tree_nodes[0].links.at(0);
    g.prestige_purchases[neighbour].muted = false;
    EXPECT_EQ(compute_available_purchases(), 1u << 5);
}

TEST_F(HudPurchases, CurrencyTooltipsAndPowerText) {
    GameState& g = game_state;
    RichTextBlock none;
    GoldTooltipIcon icons[5];
    EXPECT_EQ(build_gold_tooltip(none, icons), 0u);
    EXPECT_EQ(none.paragraphs.size(), 1u);  // "gold-tooltip" alone
    EXPECT_TRUE(none.obstacles.empty());

    g.player_attributes[attribute_gold_gain].value = 1.5;
    g.ui.collected_coin_kinds = 0b00110;  // emerald and sapphire
    RichTextBlock coins;
    ASSERT_EQ(build_gold_tooltip(coins, icons), 2u);
    ASSERT_EQ(coins.paragraphs.size(), 3u);
    // The gold gain scales each coin's worth: 10 * 1.5 = 15 for kind 1 and 100 * 1.5 = 150 for
    // kind 2. The space in the prefix ends the number, so 150 would not pass for 15.
    EXPECT_EQ(coins.paragraphs[1].text.substr(0, 3), "15 ");
    EXPECT_EQ(coins.paragraphs[2].text.substr(0, 4), "150 ");
    EXPECT_EQ(icons[0].kind, 1);
    EXPECT_EQ(icons[1].kind, 2);
    EXPECT_GT(icons[1].height, icons[0].height);  // each coin beside its own line
    EXPECT_EQ(coins.obstacles.size(), 1u);

    RichTextBlock locked;
    build_blight_tooltip(locked);
    ASSERT_EQ(locked.paragraphs.size(), 1u);
    g.player_attributes[attribute_accursed_elf].value = 1;
    g.player_attributes[attribute_blight_gain_multiplier].value = 2;
    // The multiplier applies before the fraction is dropped: (16 + 2.5) * 2 = 37, while dropping
    // it first would give 36.
    g.max_level = 45;     // (45 div 10)^2 = 16
    g.run_gold = 25000;   // + 2.5, times 2 = 37
    RichTextBlock open;
    build_blight_tooltip(open);
    ASSERT_EQ(open.paragraphs.size(), 1u);
    EXPECT_NE(open.paragraphs[0].text, locked.paragraphs[0].text);
    EXPECT_NE(open.paragraphs[0].text.find("}}37{{/color}}\n"), std::string::npos) << open.paragraphs[0].text;

    for (int64_t id : {1, 2}) {
        Unit& unit = g.camp_units[id];
        unit.placed = true;
        unit.attributes[attribute_power_cost].value = 6;
    }
    g.player_attributes[attribute_power].value = 10.9;
    // The costs of the two placed units add up to 12; the cap 10.9 is cut to 10, not rounded to
    // 11.
    EXPECT_EQ(power_text(), "12/10");  // over the cap is shown as it is
}

TEST_F(HudPurchases, LevelTooltipNamesTheNextOddAndEvenTens) {
    struct Case {
        int32_t level, value1, value2;
    };
    // Both values lie strictly above the level, so reaching a ten moves its value on by 20: at 9
    // the odd ten is 10, at 10 it is 30, while the even ten stays 20 until level 20 makes it 40.
    for (const Case c : {Case{1, 10, 20}, Case{9, 10, 20}, Case{10, 30, 20}, Case{19, 30, 20}, Case{20, 30, 40},
                         Case{29, 30, 40}, Case{30, 50, 40}}) {
        int32_t v1 = 0, v2 = 0;
        level_tooltip_values(c.level, v1, v2);
        EXPECT_EQ(v1, c.value1) << c.level;
        EXPECT_EQ(v2, c.value2) << c.level;
    }
}

}  // namespace
