// The auto-player's choices on hand-made content and game states: which
// upgrade, what a card is worth, which spell, which prestige-tree nodes, and
// when a dark rebirth happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "autoplay/auto_player.h"
#include "autoplay/run_config.h"
#include "autoplay/run_records.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "headless_game.h"
#include "platform/frame_driver.h"
#include "progression/card_price.h"
#include "progression/prestige_tree.h"
#include "state/run_mode.h"

namespace {

struct AutoPlayer : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        current_run = RunRecord{};
        updates_per_frame = 1;
        player(attribute_upgrade_cost, 1);  // list prices as they are
    }
    void TearDown() override {
        updates_per_frame = 0;
        destroy_game_state(game_state);
        current_run = RunRecord{};
        init_content_tables();
    }
    static void player(int32_t kind, double value) { game_state.player_attributes[size_t(kind)].value = value; }
};

// Only the rows given stay on sale; each sells one flat "damage" modifier of
// `value` for `gold` at vendor `vendor`.
void offer_only(const std::vector<uint32_t>& rows, double value = 1, double gold = 10,
                int32_t vendor = vendor_high_shaman) {
    for (ContentDefinition& d : game_content.upgrade_definitions) d.enabled = 0;
    for (uint32_t row : rows) {
        ContentDefinition& d = game_content.upgrade_definitions[row];
        construct_content_definition(d);
        d.enabled = 1;
        d.vendor = vendor;
        d.max_level = 0;
        d.gold_costs = {gold};
        d.modifiers = {AttributeModifier{0, 2, attribute_damage, modifier_flat, 0, 1, {value}, 0, nullptr}};
    }
}

Unit& enemy(int64_t id, uint32_t definition, float x, float y) {
    Unit& unit = game_state.battle_units[id];
    unit.id = id;
    unit.definition = definition;
    unit.x = x;
    unit.y = y;
    unit.health = 50;
    return unit;
}

}  // namespace

TEST_F(AutoPlayer, UpgradeChoiceByValueForMoney) {
    game_state.gold = 1000;
    offer_only({30, 12});
    EXPECT_EQ(auto_best_upgrade(true).row, 12u);  // equal scores: the lower row

    offer_only({12}, 1, 5000);
    EXPECT_EQ(auto_best_upgrade(true).row, no_upgrade_row);  // too dear for the gold in hand
    const UpgradeChoice any = auto_best_upgrade(false);
    EXPECT_EQ(any.row, 12u);
    EXPECT_EQ(any.gold_cost, 5000);
    // Damage is offensive: weight 5, so (1 + 1 x 5) over log10(price + 1) + 1.
    EXPECT_NEAR(any.value, 6 / (std::log10(5001.0) + 1), 1e-12);

    // A vendor that is not open sells nothing; its attribute opens it.
    offer_only({12}, 1, 10, 1);
    EXPECT_EQ(auto_best_upgrade(true).row, no_upgrade_row);
    player(attribute_alchemist, 1);
    EXPECT_EQ(auto_best_upgrade(true).row, 12u);
    offer_only({12}, 1, 10, 5);  // the accursed elf sells through the tree
    player(attribute_accursed_elf, 1);
    EXPECT_EQ(auto_best_upgrade(true).row, no_upgrade_row);

    // Two prerequisites: one met is enough.
    offer_only({12});
    game_content.upgrade_definitions[12].prerequisites = {{40, 1}, {41, 2}};
    EXPECT_EQ(auto_best_upgrade(true).row, no_upgrade_row);
    game_state.upgrade_levels[41] = 2;
    EXPECT_EQ(auto_best_upgrade(true).row, 12u);

    // The weight: power counts 14, percent doubles it; a bigger value wins.
    offer_only({12, 13});
    game_content.upgrade_definitions[13].modifiers[0].attribute = attribute_power;
    game_content.upgrade_definitions[13].modifiers[0].operation = modifier_percent;
    EXPECT_EQ(auto_best_upgrade(true).row, 13u);
    EXPECT_NEAR(auto_best_upgrade(true).value, (1 + 28) / (std::log10(11.0) + 1), 1e-12);
}

TEST_F(AutoPlayer, CardScores) {
    auto card = [](UnitOrTotem kind, uint32_t definition, int32_t variant) {
        Card c;
        init_card(c);
        c.kind = kind;
        c.definition = definition;
        c.variant = variant;
        return c;
    };
    auto strength = [](uint32_t definition) {
        const UnitDefinition& d = game_content.unit_definitions[definition];
        const double rate = d.kind == unit_kind_juggernaut ? 0.1 : std::max(0.0, d.base_values[attribute_attack_speed]);
        return 12 * std::log(1 + rate * std::max(0.0, d.base_values[attribute_damage])) +
               7 * std::log(1 + std::max(0.0, d.base_values[attribute_health]));
    };
    const uint32_t orc = 0, orc_legendary = 3, shaman = 4, witch_doctor = 8, warg = 31, juggernaut = 32;
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::unit, orc, 0)), 100 + strength(orc));
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::unit, orc_legendary, 0)), 650 + strength(orc_legendary));
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::unit, shaman, 0)), 100 + strength(shaman) + 20);  // ranged
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::unit, warg, 0)), 100 + strength(warg) + 55);      // area attack
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::unit, juggernaut, 0)), 100 + strength(juggernaut));
    EXPECT_GT(strength(witch_doctor), 0);

    // A hand-made unit type: the rarity value, the strength terms and the tag bonuses.
    const int32_t plain = game_content.unit_definitions[orc].kind;
    struct Made {
        int32_t kind, rarity;
        uint32_t tags;
        double damage, health, attack_speed;
        double score;
    } made[] = {
        {plain, 0, 0, 0, 0, 0, 100},
        {plain, 1, 0, 0, 0, 0, 220},
        {plain, 2, 0, 0, 0, 0, 390},
        {plain, 3, 0, 0, 0, 0, 650},
        {plain, 4, 0, 0, 0, 0, 40},
        {plain, 9, 0, 0, 0, 0, 0},
        {plain, 0, unit_tag_healer, 0, 0, 0, 190},
        {plain, 0, unit_tag_area_attack, 0, 0, 0, 155},
        {plain, 0, unit_tag_ranged, 0, 0, 0, 120},
        {plain, 0, unit_tag_healer | unit_tag_area_attack | unit_tag_ranged, 0, 0, 0, 265},
        {plain, 0, 0, 9, 4, 2, 100 + 12 * std::log(19.0) + 7 * std::log(5.0)},
        {plain, 0, 0, -9, -4, 2, 100},  // nothing below zero counts
        {plain, 0, 0, 9, 0, -2, 100},
        {unit_kind_juggernaut, 0, 0, 90, 0, 5, 100 + 12 * std::log(10.0)},  // rate 0.1 whatever its speed
    };
    for (const Made& m : made) {
        UnitDefinition& d = game_content.unit_definitions[orc];
        d.kind = m.kind;
        d.rarity = m.rarity;
        d.tags = m.tags;
        d.base_values[attribute_damage] = m.damage;
        d.base_values[attribute_health] = m.health;
        d.base_values[attribute_attack_speed] = m.attack_speed;
        EXPECT_NEAR(auto_card_score(card(UnitOrTotem::unit, orc, 0)), m.score, 1e-9)
            << "kind " << m.kind << " rarity " << m.rarity << " tags " << m.tags << " damage " << m.damage;
    }
    init_content_tables();
    const int32_t totem_tier = game_content.totem_definitions[5].tier;
    const double tier_values[5] = {100, 220, 390, 650, 40};
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem::totem, 27, 5)), tier_values[totem_tier] + 75);
    EXPECT_DOUBLE_EQ(auto_card_score(card(UnitOrTotem(2), 0, 0)), 100);  // neither kind

    Card rolled = card(UnitOrTotem::unit, orc, 0);
    rolled.attributes.push_back({8, 2, {0.5, -1.5}});  // epic, rolls summed with their signs
    EXPECT_DOUBLE_EQ(auto_card_score(rolled), 100 + 0.22 * 390 + 12 * -1.0 + strength(orc));

    Card chieftain = card(UnitOrTotem::unit, orc, 0);
    chieftain.chieftain.present = true;
    chieftain.chieftain.enchantments = {{14, {0.5, -0.5}}, {7, {}}, {30, {9}}};  // 30: no such row
    const int32_t tier14 = std::max(1, game_content.enchantment_definitions[14].tier);
    const int32_t tier7 = std::max(1, game_content.enchantment_definitions[7].tier);
    EXPECT_DOUBLE_EQ(auto_card_score(chieftain), 300 + 120 * tier14 + 15 * 1.0 + 180 + 120 * tier7 + 100);
}

TEST_F(AutoPlayer, SpellsByTheEnemyCount) {
    // Peasants are plain enemies; the wizard is a boss.
    const uint32_t peasant = 13, wizard = 18;
    player(attribute_inferno_spell, 1);
    player(attribute_black_hole_spell, 1);
    player(attribute_blizzard_spell, 1);
    struct Case {
        int32_t enemies;
        bool boss;
        bool well_ready, blizzard_ready;
        int32_t cast;  // slot cast: 0 inferno, 1 well, 2 blizzard, -1 none
        float level_change;
    } cases[] = {
        {5, false, true, true, 1, 0},   {4, false, true, true, 2, 0},  {4, false, true, false, 0, 0},
        {1, true, true, true, 1, 0},    {1, true, false, true, 2, 0},  {2, false, true, true, 0, 0},
        {5, false, true, true, -1, 1},  // a level change is pending
        {0, false, true, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enemies) + (c.boss ? " with a boss" : "") + " slot " + std::to_string(c.cast));
        game_state.battle_units.clear();
        game_state.wells.clear();
        game_state.blizzards.clear();
        game_state.inferno_timer = 0;
        game_state.achievement_stats = AchievementBattleStats{};
        for (int32_t i = 0; i < c.enemies; ++i) enemy(i + 1, c.boss && i == 0 ? wizard : peasant, 100.0f * i, 50);
        game_state.level_change_timer = c.level_change;
        const float ready[spell_slot_count] = {1000, c.well_ready ? 1000.0f : 0.0f, c.blizzard_ready ? 1000.0f : 0.0f};
        for (int i = 0; i < spell_slot_count; ++i) game_state.spell_cooldown_timers[i] = ready[i];
        auto_cast_spells();
        EXPECT_EQ(game_state.inferno_timer > 0, c.cast == 0);
        EXPECT_EQ(game_state.wells.size(), c.cast == 1 ? 1u : 0u);
        EXPECT_EQ(game_state.blizzards.size(), c.cast == 2 ? 1u : 0u);
        // Cast as the player casts: nothing is left pending, and every cast
        // counts for the achievements.
        EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
        ASSERT_EQ(game_state.achievement_stats.spell_casts.size(), c.cast >= 0 ? 1u : 0u);
        if (c.cast >= 0) {
            EXPECT_EQ(game_state.spell_cooldown_timers[c.cast], 0);
            EXPECT_EQ(game_state.achievement_stats.spell_casts[0].subject, c.cast);
        }
    }
    // The well went at the centre of the enemies; cast again at once, it is
    // cooling down and the blizzard goes instead.
    game_state.battle_units.clear();
    game_state.wells.clear();
    game_state.blizzards.clear();
    game_state.level_change_timer = 0;
    for (int32_t i = 0; i < 5; ++i) enemy(i + 1, peasant, 100.0f * i, 50);
    game_state.spell_cooldown_timers[1] = game_state.spell_cooldown_timers[2] = 1000;
    auto_cast_spells();
    ASSERT_EQ(game_state.wells.size(), 1u);
    EXPECT_EQ(game_state.wells[0].x, 200);
    auto_cast_spells();
    EXPECT_EQ(game_state.wells.size(), 1u);
    EXPECT_EQ(game_state.blizzards.size(), 1u);
}

TEST_F(AutoPlayer, BlightPlanGrowsFromTheRootCheapestFirst) {
    // Node 0 the root (8 blight), 5, 1 and 2 hang on it (4, 6 and 4), 3 hangs
    // on 2 (4), 4 is linked to nothing planned. All sell accursed-elf rows.
    auto& nodes = game_content.prestige_tree_nodes;
    nodes.clear();
    const struct {
        int32_t tier, size;
        std::vector<uint32_t> links;
    } layout[] = {{0, 2, {5, 1, 2}}, {1, 0, {0}}, {0, 1, {0, 3}}, {0, 1, {2}}, {0, 0, {}}, {0, 1, {0}}};
    for (const auto& n : layout) {
        PrestigeTreeNode node;
        node.upgrade_row = 60;
        node.tier = n.tier;
        node.size = n.size;
        node.links = n.links;
        nodes.push_back(node);
    }
    game_state.prestige_purchases.assign(nodes.size(), PrestigePurchase{});
    EXPECT_TRUE(plan_blight_purchases(100).empty());  // the vendor is closed
    player(attribute_accursed_elf, 1);
    // 2 and 5 cost the same: the lower number first, whatever the link order.
    EXPECT_EQ(plan_blight_purchases(100), (std::vector<uint32_t>{0, 2, 3, 5, 1}));
    EXPECT_EQ(plan_blight_purchases(16), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(plan_blight_purchases(7), std::vector<uint32_t>{});
    game_state.prestige_purchases[0].bought = 1;
    EXPECT_EQ(plan_blight_purchases(6), (std::vector<uint32_t>{2}));  // 4, then 2 left: too little for 6 or 4
}

TEST_F(AutoPlayer, BlightPlanOnTheFreshTreeKeepsEveryNodeReachable) {
    player(attribute_accursed_elf, 1);
    const auto& nodes = game_content.prestige_tree_nodes;
    const auto& rows = game_content.upgrade_definitions;
    game_state.prestige_purchases.assign(nodes.size(), PrestigePurchase{});
    const std::vector<uint32_t> plan = plan_blight_purchases(100);
    ASSERT_GE(plan.size(), 4u);
    EXPECT_EQ(plan[0], 0u);
    std::vector<bool> planned(nodes.size(), false);
    double spent = 0;
    for (uint32_t n : plan) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, nodes.size());
        EXPECT_FALSE(planned[n]);
        const auto& links = nodes[n].links;
        EXPECT_TRUE(n == 0 || std::any_of(links.begin(), links.end(), [&](uint32_t l) { return planned[l]; }));
        const int32_t vendor = rows[nodes[n].upgrade_row].vendor;
        EXPECT_TRUE(vendor == vendor_high_shaman || vendor == vendor_accursed_elf);
        planned[n] = true;
        spent += prestige_node_cost(nodes[n]);
    }
    EXPECT_LE(spent, 100);
    // What is left buys no further node next to the planned ones.
    for (uint32_t n = 0; n < nodes.size(); ++n) {
        const auto& links = nodes[n].links;
        const int32_t vendor = rows[nodes[n].upgrade_row].vendor;
        if (planned[n] || (vendor != vendor_high_shaman && vendor != vendor_accursed_elf)) continue;
        if (std::any_of(links.begin(), links.end(), [&](uint32_t l) { return planned[l]; })) {
            EXPECT_GT(prestige_node_cost(nodes[n]), 100 - spent) << n;
        }
    }
}

// The real game, new and driven as a simulation run drives it.
struct AutoPlayerInGame : HeadlessGameSuite {
    void SetUp() override {
        updates_per_frame = 1;
        start_reproducible_game(3);
        current_run = RunRecord{};
        headless_run_config = HeadlessRunConfig{};
    }
    void TearDown() override {
        updates_per_frame = 0;
        current_run = RunRecord{};
        headless_run_config = HeadlessRunConfig{};
        end_reproducible_session();
        init_content_tables();
    }
};

TEST_F(AutoPlayerInGame, DrawsWhileTheWarbandIsSmallOrADrawIsCheap) {
    GameState& g = game_state;
    struct Case {
        int32_t unit_cards;
        double power;
        double upgrade;  // the one row on sale costs this many draw prices; 0: nothing on sale
        bool gold_short;
        bool draw;
    } cases[] = {
        {3, 10, 100, false, true},  // a small warband draws whatever an upgrade costs
        {3, 10, 100, true, false},
        {12, 10, 0, false, false},  // as many units as the power allows
        {12, 15, 4, false, true},   // the draw is a quarter of the upgrade
        {12, 15, 3.5, false, false},
        {12, 15, 0, false, true},   // nothing else to buy
        {15, 15, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit_cards) + " units, power " + std::to_string(c.power) + ", upgrade x" +
                     std::to_string(c.upgrade) + (c.gold_short ? ", gold short" : ""));
        current_run = RunRecord{};
        g.ui.overlay_stack.clear();
        g.offered_cards.clear();
        g.warband.clear();
        Card card;
        init_card(card);
        for (int32_t i = 0; i < c.unit_cards; ++i) add_warband_card(g.warband, card);
        g.free_cards_played = 0;
        g.cards_played = 1;  // the next draw is the first paid one
        g.player_attributes[attribute_upgrade_cost].value = 1;
        g.player_attributes[attribute_power].value = c.power;
        const double price = card_draw_price(1);
        ASSERT_GT(price, 1);
        offer_only(c.upgrade > 0 ? std::vector<uint32_t>{12} : std::vector<uint32_t>{}, 1, c.upgrade * price);
        g.gold = c.gold_short ? price - 1 : price;

        update_auto_player(0.2);
        EXPECT_EQ(g.cards_played, c.draw ? 2 : 1);
        EXPECT_EQ(g.gold, c.draw ? 0 : (c.gold_short ? price - 1 : price));  // and no upgrade bought
        EXPECT_EQ(g.warband.size(), size_t(c.unit_cards) + (c.draw ? 1 : 0));
    }
}

TEST_F(AutoPlayerInGame, TheEighthPurchaseEndsFarmingAtALevelOfTen) {
    GameState& g = game_state;
    g.ui.overlay_stack.clear();
    g.offered_cards.clear();
    g.player_attributes[attribute_upgrade_cost].value = 1;
    g.cards_played = g.free_cards_played + 60;  // draws far out of reach
    g.gold = 1e6;
    offer_only({12});
    game_content.upgrade_definitions[12].gold_costs.assign(10, 5);
    // The stretch a loss at level 30 starts.
    current_run.farming = true;
    current_run.farming_purchase_target = 8;
    current_run.farming_purchase_count = 0;
    for (int32_t i = 1; i <= 8; ++i) {
        update_auto_player(0.2);
        ASSERT_EQ(g.upgrade_levels[12], uint32_t(i));
        EXPECT_EQ(current_run.farming, i < 8) << i;
        EXPECT_EQ(current_run.army_timer, 0.75);  // re-planned at the next step
    }
    EXPECT_EQ(current_run.farming_purchases, 8);
    ASSERT_FALSE(current_run.log.empty());
    EXPECT_EQ(current_run.log.back().message.rfind("[UPGRADE] Bought ", 0), 0u) << current_run.log.back().message;
    update_auto_player(0.2);  // bought after the stretch: not counted
    EXPECT_EQ(current_run.farming_purchases, 8);
}

struct AutoPrestige : AutoPlayerInGame {
    void SetUp() override {
        AutoPlayerInGame::SetUp();
        headless_run_config.auto_prestige = true;
        game_state.player_attributes[attribute_accursed_elf].value = 1;
        game_state.max_level = 45;
        // Four cheap nodes in a chain from the root.
        auto& nodes = game_content.prestige_tree_nodes;
        nodes.assign(4, PrestigeTreeNode{});
        for (size_t i = 0; i < 4; ++i) {
            nodes[i].upgrade_row = 60;
            if (i > 0) nodes[i].links = {uint32_t(i - 1)};
        }
        game_state.prestige_purchases.assign(4, PrestigePurchase{});
    }
};

TEST_F(AutoPrestige, RebirthOnlyAfterFortyStalledBattlesAndWithFourNodesToBuy) {
    current_run.battles_at_level = 40;
    auto_prestige();
    EXPECT_EQ(game_state.prestige_count, 0);

    game_content.prestige_tree_nodes.pop_back();  // three nodes: not worth a rebirth
    game_state.prestige_purchases.pop_back();
    current_run.battles_at_level = 41;
    auto_prestige();
    EXPECT_EQ(game_state.prestige_count, 0);

    game_content.prestige_tree_nodes.push_back(game_content.prestige_tree_nodes.back());
    game_content.prestige_tree_nodes.back().links = {2};
    game_state.prestige_purchases.push_back({});
    const double gain = auto_prestige_gain();
    EXPECT_EQ(gain, 16);  // (45 div 10)^2, no gold earned
    const size_t points = current_run.balance_points.size();
    auto_prestige();
    EXPECT_EQ(game_state.prestige_count, 1);
    EXPECT_EQ(current_run.last_prestige_gain, 16);
    EXPECT_EQ(current_run.battles_at_level, 0);
    EXPECT_FALSE(current_run.farming);
    EXPECT_EQ(current_run.balance_points.size(), points + 2);  // before and after
    ASSERT_FALSE(current_run.log.empty());
    EXPECT_EQ(current_run.log[0].message, "Prestige 1 at level 45; gained 16.000000 blight");
    // The new run's free chieftain offer is played at once.
    const GameState& g = game_state;
    EXPECT_TRUE(std::find(g.ui.overlay_stack.begin(), g.ui.overlay_stack.end(), OVERLAY_CARD_OFFER) ==
                g.ui.overlay_stack.end());
    EXPECT_EQ(g.free_cards_played, 1);
    EXPECT_TRUE(g.chieftain.present);
    EXPECT_TRUE(std::any_of(g.warband.begin(), g.warband.end(), [](const auto& entry) {
        return game_content.unit_definitions[entry.second.definition].kind == unit_kind_chieftain;
    }));
    EXPECT_TRUE(current_run.cards_changed);
    EXPECT_EQ(g.ui.hud_view, hud_view_first_vendor);

    // The next rebirth needs half again as much.
    current_run.battles_at_level = 41;
    game_state.max_level = 45;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    auto_prestige();
    EXPECT_EQ(game_state.prestige_count, 1);
}

TEST_F(AutoPrestige, TheNodesAreBoughtInThePlansOrderUpToTheFirstRefused) {
    // 0 the root; 2 (as cheap) before 1 and 4; 3 sells an alchemist row, a
    // vendor that the rebirth closes again. The elf's row outlives it.
    const struct {
        uint32_t row;
        int32_t size;
        std::vector<uint32_t> links;
    } layout[] = {{60, 0, {1, 2, 4}}, {61, 1, {0}}, {62, 0, {0, 3}}, {17, 0, {2}}, {63, 1, {0}}};
    auto& nodes = game_content.prestige_tree_nodes;
    nodes.clear();
    for (const auto& n : layout) {
        PrestigeTreeNode node;
        node.upgrade_row = n.row;
        node.size = n.size;
        node.links = n.links;
        nodes.push_back(node);
    }
    GameState& g = game_state;
    g.prestige_purchases.assign(nodes.size(), PrestigePurchase{});
    g.upgrade_levels[14] = 1;  // eternal-sorrow: the accursed elf
    g.upgrade_levels[15] = 1;  // meet-the-dealer: the alchemist
    recompute_all_attributes();
    ASSERT_NE(g.player_attributes[attribute_alchemist].value, 0);
    ASSERT_EQ(game_content.upgrade_definitions[17].vendor, vendor_alchemist);
    EXPECT_EQ(plan_blight_purchases(16), (std::vector<uint32_t>{0, 2, 3, 1, 4}));

    current_run.battles_at_level = 41;
    auto_prestige();
    ASSERT_EQ(g.prestige_count, 1);
    EXPECT_EQ(g.player_attributes[attribute_alchemist].value, 0);
    std::vector<uint32_t> bought;
    for (uint32_t n = 0; n < g.prestige_purchases.size(); ++n)
        if (g.prestige_purchases[n].bought) bought.push_back(n);
    EXPECT_EQ(bought, (std::vector<uint32_t>{0, 2}));  // 1 and 4 wait behind the refused 3
    EXPECT_EQ(g.blight, 16 - 2 - 2);
    std::vector<std::string> lines;
    for (const RunLogEntry& entry : current_run.log)
        if (entry.message.rfind("[BLIGHT", 0) == 0) {
            lines.push_back(entry.message);
            EXPECT_EQ(entry.color, "magenta");
        }
    const auto& rows = game_content.upgrade_definitions;
    EXPECT_EQ(lines, (std::vector<std::string>{"[BLIGHT node 0] " + rows[60].key, "[BLIGHT node 2] " + rows[62].key}));
}

TEST_F(AutoPlayer, StepsWatchBossesAndKeepTheirTimers) {
    const uint32_t peasant = 13, wizard = 18;
    Unit& boss = enemy(1, wizard, 0, 0);
    boss.health = 30;
    boss.attributes[attribute_health].value = 100;
    enemy(2, peasant, 0, 0).attributes[attribute_health].value = 50;  // not a boss
    player(attribute_inferno_spell, 1);
    game_state.spell_cooldown_timers[0] = 1000;
    update_auto_player(0.2);
    EXPECT_EQ(current_run.boss_health, 30);
    EXPECT_EQ(current_run.boss_max_health, 100);
    EXPECT_EQ(game_state.inferno_timer, 0);  // the spell step comes every 0.35 s
    update_auto_player(0.2);
    EXPECT_GT(game_state.inferno_timer, 0);
    EXPECT_EQ(current_run.spell_timer, 0);
    EXPECT_NEAR(current_run.army_timer, 0.4, 1e-12);
    update_auto_player(0.4);
    EXPECT_EQ(current_run.army_timer, 0);  // planned

    // Nothing at all while a battle-suite fight runs or outside a fast simulation.
    boss.health = 10;
    game_state.inferno_timer = 0;
    game_state.spell_cooldown_timers[0] = 1000;
    battle_suite_active = true;
    update_auto_player(1);
    battle_suite_active = false;
    updates_per_frame = 0;
    update_auto_player(1);
    EXPECT_EQ(current_run.boss_health, 30);
    EXPECT_EQ(game_state.inferno_timer, 0);
}

TEST_F(AutoPrestige, APendingOfferIsPlayedWithItsBestCard) {
    GameState& g = game_state;
    auto offer = [&](uint32_t definition) {
        Card card;
        init_card(card);
        card.definition = definition;
        g.offered_cards.push_back(card);
    };
    offer(0);  // an orc warrior, of which the warband holds one already
    offer(4);  // a shaman
    EXPECT_FALSE(auto_play_pending_card());  // the offer is not open
    g.ui.overlay_stack = {OVERLAY_PAUSE_MENU, OVERLAY_CARD_OFFER};
    g.offer_is_free = true;
    current_run.farming = true;
    current_run.farming_purchase_target = 1;
    current_run.cards_changed = false;
    const int32_t played = g.cards_played, free = g.free_cards_played;
    const size_t owned = g.warband.size();
    const uint32_t best = g.offered_cards[size_t(auto_best_card())].definition;
    EXPECT_EQ(best, 4u);  // a kind the warband lacks
    ASSERT_TRUE(auto_play_pending_card());
    EXPECT_EQ(g.cards_played, played + 1);
    EXPECT_EQ(g.free_cards_played, free + 1);
    ASSERT_EQ(g.warband.size(), owned + 1);
    EXPECT_EQ(g.warband.rbegin()->second.definition, best);
    EXPECT_EQ(g.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_PAUSE_MENU});
    EXPECT_TRUE(current_run.cards_changed);
    EXPECT_EQ(current_run.army_timer, 0.75);
    EXPECT_FALSE(current_run.farming);  // the one purchase the stretch asked for
    EXPECT_EQ(current_run.farming_purchases, 1);
}
