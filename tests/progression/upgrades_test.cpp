/*
 * Checks upgrade prices, purchases, unlock tests and milestone grants against the global
 * game_content tables and game_state. A table row and the upgrade cost attribute give a price, and
 * buy_upgrade weighs that price, the vendor and the level cap before it changes levels, money,
 * attributes and feature switches and then saves. The unlock tests read attributes, which
 * purchases and milestones recompute from the levels, so an attribute opened by hand lasts only
 * until the next purchase. The save count shows that a successful call saves once and a refused
 * one not at all.
 */
#include "progression/upgrades.h"

#include <cmath>
#include <limits>

#include "progression_fixture.h"

namespace {

using Upgrades = ProgressionFixture;

// Every ordered comparison with NaN is false, so this value tells "closed when not above a limit"
// apart from "open unless at or below it".
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

TEST_F(Upgrades, PricesGrowPastTheListAndScaleWithAFloorOfOne) {
    ContentDefinition& row = game_content.upgrade_definitions[5];
    row.gold_costs = {10, 20};
    row.blight_costs = {};
    row.cost_growth = 3.0;
    // Levels 0 and 1 read the list. After that the last entry grows by cost_growth for each
    // further level: 20 * 3 = 60, then 60 * 3 = 180.
    const double expected[] = {10, 20, 60, 180};
    for (int32_t level = 0; level < 4; ++level) {
        // Starting both at -1 shows that upgrade_cost writes both outputs, even when a price is
        // zero.
        double gold = -1, blight = -1;
        upgrade_cost(5, level, gold, blight);
        EXPECT_EQ(gold, expected[level]) << level;
        EXPECT_EQ(blight, 0.0) << level;  // no blight list: never charged
    }
    struct Case {
        double listed, factor, price;
    };
    // 3 * 0.5 = 1.5 is charged as 2, and 1 * 0.1 is lifted to the floor of 1. The floor applies
    // only to rows that cost something, so a listed 0 stays free.
    for (const Case c : {Case{3, 0.5, 2}, Case{1, 0.5, 1}, Case{1, 0.1, 1}, Case{0, 0.5, 0}}) {
        row.gold_costs = {c.listed};
        open_attribute(attribute_upgrade_cost, c.factor);
        double gold = -1, blight = -1;
        upgrade_cost(5, 0, gold, blight);
        EXPECT_EQ(gold, c.price) << c.listed << " at " << c.factor;
    }
}

// The real table's list prices, and its blight rows priced in blight only.
TEST_F(Upgrades, PricesScaleByTheUpgradeCostAttribute) {
    struct Case {
        int row;
        double upgrade_cost;
        std::vector<double> gold;  // levels 0, 1, 2, ...
    };
    // At factor 0.9 row 17's second price is 64 * 0.9 = 57.6, charged as 58. Row 13 has no gold
    // price at either factor.
    const Case cases[] = {
        {17, 1.0, {40, 64, 102, 164}},
        {17, 0.9, {36, 58, 92}},
        {2, 1.0, {15, 100, 800, 2400, 7200}},
        {13, 1.0, {0, 0, 0}},
        {13, 0.9, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        game_state.player_attributes[attribute_upgrade_cost].value = c.upgrade_cost;
        for (size_t level = 0; level < c.gold.size(); ++level) {
            double gold = -1, blight = -1;
            upgrade_cost(c.row, int32_t(level), gold, blight);
            EXPECT_EQ(gold, c.gold[level]) << "row " << c.row << " level " << level << " at " << c.upgrade_cost;
            EXPECT_EQ(blight, 0.0);
        }
    }
    // Blight rows price in blight only, with their own growth.
    game_state.player_attributes[attribute_upgrade_cost].value = 1.0;
    double gold = -1, blight = -1;
    upgrade_cost(60, 1, gold, blight);  // {2}, growth 2
    EXPECT_EQ(gold, 0.0);
    EXPECT_EQ(blight, 4.0);
    // A negative level costs nothing, and the 4 left in blight by the previous call must be
    // overwritten.
    upgrade_cost(60, -1, gold, blight);
    EXPECT_EQ(blight, 0.0);
    // The row count is the first index past the table; it is accepted and priced at zero.
    upgrade_cost(upgrade_definition_count, 0, gold, blight);
    EXPECT_EQ(gold + blight, 0.0);
}

TEST_F(Upgrades, BuyingTakesThePriceRaisesTheLevelAndSavesOnce) {
    ContentDefinition& row = game_content.upgrade_definitions[5];
    row.vendor = vendor_high_shaman;
    row.gold_costs = {10, 20};
    row.blight_costs = {};
    // A max_level of 0 means no cap; read as a cap it would refuse this purchase at level 0.
    row.max_level = 0;
    // Exactly the price is enough: 10 gold pays for level 0 and leaves 0.
    game_state.gold = 10;
    game_state.blight = 0;  // a row without a blight list needs none
    buy_upgrade(5);
    EXPECT_EQ(game_state.upgrade_levels[5], 1u);
    EXPECT_EQ(game_state.gold, 0.0);
    EXPECT_EQ(saves(), 1);
}

TEST_F(Upgrades, SwitchRowsTurnTheirFeatureOnOrOff) {
    // buy_upgrade refuses a closed vendor, so the attribute behind the vendor is opened before the
    // purchase.
    open_attribute(attribute_accursed_elf);
    game_state.blight = 1000;
    game_state.warpath_enabled = false;
    buy_upgrade(94);
    EXPECT_EQ(game_state.upgrade_levels[94], 1u);
    EXPECT_TRUE(game_state.warpath_enabled);

    open_attribute(attribute_accursed_elf);  // the purchase recomputed the attributes
    game_state.oversurge_enabled = true;
    game_state.oversurge_locked = true;
    // Row 94 switches its feature on, while this row switches one off and clears its lock as well.
    buy_upgrade(200);
    EXPECT_EQ(game_state.upgrade_levels[200], 1u);
    EXPECT_FALSE(game_state.oversurge_enabled);
    EXPECT_FALSE(game_state.oversurge_locked);
    // The count runs over the whole test, one save for each of the two purchases.
    EXPECT_EQ(saves(), 2);
}

TEST_F(Upgrades, ARefusedPurchaseChangesAndSavesNothing) {
    struct Case {
        const char* what;
        uint32_t row;
        int32_t vendor;
        int32_t max_level;
        uint32_t level;
        double gold, blight;
    };
    // Row 5 is given a price of 10 gold and 4 blight at level 0.
    const Case cases[] = {
        {"closed vendor", 5, 1, 0, 0, 100, 100},
        {"vendor none", 5, 6, 0, 0, 100, 100},
        {"at max level", 5, 0, 2, 2, 1e9, 1e9},
        {"gold short by one", 5, 0, 0, 0, 9, 100},
        {"blight short by one", 5, 0, 0, 0, 100, 3},
        {"row outside the table", 201, 0, 0, 0, 1e9, 1e9},
    };
    for (const Case& c : cases) {
        ContentDefinition& row = game_content.upgrade_definitions[5];
        row.vendor = c.vendor;
        row.max_level = c.max_level;
        // Three equal entries keep the price at 10 gold and 4 blight for the case that stands at
        // level 2.
        row.gold_costs = {10, 10, 10};
        row.blight_costs = {4, 4, 4};
        game_state.upgrade_levels[5] = c.level;
        game_state.gold = c.gold;
        game_state.blight = c.blight;
        game_state.warpath_enabled = false;
        buy_upgrade(c.row);
        EXPECT_EQ(game_state.upgrade_levels[5], c.level) << c.what;
        EXPECT_EQ(game_state.gold, c.gold) << c.what;
        EXPECT_EQ(game_state.blight, c.blight) << c.what;
        EXPECT_EQ(saves(), 0) << c.what;
    }
}

TEST_F(Upgrades, UnlockTestsReadTheirAttributeAndCountNaNAsOpen) {
    // Vendor 0 is open without any attribute; 6 and -1 name no vendor and stay closed.
    EXPECT_TRUE(is_vendor_unlocked(0));
    EXPECT_FALSE(is_vendor_unlocked(6));
    EXPECT_FALSE(is_vendor_unlocked(-1));
    // Vendor v reads the attribute at index v - 1; vendor 0 has no entry.
    const AttributeKind vendors[] = {attribute_alchemist, attribute_blacksmith, attribute_acolyte,
                                     attribute_hallowmancer, attribute_accursed_elf};
    for (int32_t v = 1; v <= 5; ++v) {
        open_attribute(vendors[v - 1], 0);
        EXPECT_FALSE(is_vendor_unlocked(v)) << v;
        open_attribute(vendors[v - 1], nan_value);
        EXPECT_TRUE(is_vendor_unlocked(v)) << v;
    }
    EXPECT_TRUE(is_unit_kind_unlocked(unit_kind_orc_warrior));
    EXPECT_TRUE(is_unit_kind_unlocked(unit_kind_shaman));
    const std::pair<int32_t, AttributeKind> kinds[] = {
        {unit_kind_witch_doctor, attribute_witch_doctor}, {unit_kind_catapult, attribute_catapult},
        {unit_kind_dragon, attribute_unit_dragon},        {unit_kind_assassin, attribute_assassin},
        {unit_kind_troll, attribute_troll},               {unit_kind_warg_raider, attribute_warg_raider},
        {unit_kind_juggernaut, attribute_juggernaut},
    };
    for (const auto& [kind, attribute] : kinds) {
        open_attribute(attribute, 0);
        EXPECT_FALSE(is_unit_kind_unlocked(kind)) << kind;
        // A value of 2 also opens the kind, so the test is not for exactly 1.
        open_attribute(attribute, 2);
        EXPECT_TRUE(is_unit_kind_unlocked(kind)) << kind;
    }
    // No attribute opens these kinds, and the count itself is out of range, so all of them read as
    // locked.
    for (int32_t kind : std::initializer_list<int32_t>{unit_kind_none, unit_kind_player, unit_kind_hero,
                                                       unit_kind_chieftain, unit_kind_golem, unit_kind_count})
        EXPECT_FALSE(is_unit_kind_unlocked(kind)) << kind;
}

TEST_F(Upgrades, MilestonesCatchUpInOrderUnderTheOpenScreensAndSaveOnce) {
    // An open screen is in place first, to show where the notice goes: at the front of the stack,
    // beneath the pause menu, and once for all three grants.
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    grant_milestone_unlocks(74);  // a save loaded at level 75
    EXPECT_EQ(game_state.upgrade_levels[168], 1u);  // witch-doctor
    EXPECT_EQ(game_state.upgrade_levels[169], 1u);  // catapult
    EXPECT_EQ(game_state.upgrade_levels[179], 1u);  // warg-raider
    EXPECT_EQ(game_state.upgrade_levels[180], 0u);  // assassin: level 80
    // Notices hold milestone indexes, not upgrade rows, in the order they were granted.
    EXPECT_EQ(game_state.unlock_notices, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_UNLOCK_NOTICE, OVERLAY_PAUSE_MENU}));
    EXPECT_EQ(saves(), 1);
    EXPECT_TRUE(is_unit_kind_unlocked(unit_kind_warg_raider));  // the row's effect is applied

    grant_milestone_unlocks(74);  // every later tick: nothing left to grant
    EXPECT_EQ(game_state.unlock_notices.size(), 3u);
    EXPECT_EQ(saves(), 1);

    game_state.upgrade_levels[180] = 2;  // bought another way: skipped without a notice
    game_state.ui.overlay_stack.clear();
    grant_milestone_unlocks(100);
    EXPECT_EQ(game_state.upgrade_levels[180], 2u);
    // Index 3 is the assassin milestone, skipped because its row already had a level. Index 4 is
    // appended behind the notices still waiting.
    EXPECT_EQ(game_state.unlock_notices, (std::vector<int32_t>{0, 1, 2, 4}));
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_UNLOCK_NOTICE}));
    EXPECT_EQ(saves(), 2);
}

TEST_F(Upgrades, MissionsGrantNoMilestone) {
    game_state.session_mode = SessionMode::mission;
    // The test above grants milestones at 74 and 100, so at 1000 only the mission mode can be
    // holding them back.
    grant_milestone_unlocks(1000);
    for (const LevelUnlockMilestone& m : game_content.level_unlock_milestones)
        EXPECT_EQ(game_state.upgrade_levels[size_t(m.upgrade_row)], 0u);
    EXPECT_TRUE(game_state.unlock_notices.empty());
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    EXPECT_EQ(saves(), 0);
}

}  // namespace
