/*
 * Pins down the generated prestige tree and the rules for buying its nodes. The layout tests read
 * the node and link lists in game_content, which build_prestige_tree_layout fills, and compare
 * them with recorded counts, digits and positions. The purchase tests work on game_state instead:
 * they open the vendor's attribute, set the blight, buy by node number, then look at the balance,
 * the purchase marks and the number of saves written. Node numbers run from 0 to 274, and several
 * tests use 275 as the first invalid one.
 */
#include "progression/prestige_tree.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "progression/upgrades.h"
#include "progression_fixture.h"

namespace {

using PrestigeTree = ProgressionFixture;

// Returns the live list, not a copy, so a rebuild or a new link shows at the next call.
const std::vector<PrestigeTreeNode>& nodes() { return game_content.prestige_tree_nodes; }

TEST_F(PrestigeTree, LayoutCountsLinksAndCosts) {
    ASSERT_EQ(nodes().size(), 275u);
    ASSERT_EQ(game_content.prestige_tree_links.size(), 288u);
    // Each node's tier and size, a digit a node in node-number order, fifty
    // to a line: a node that moved names itself.
    const std::string tiers =
        "00000000111111111111111111111111122222222222222222"
        "22222222222222222222222222222233333333333333333444"
        "44444444444444444444444444444444444444444444444444"
        "44444444455555555555555555555555555555555555555555"
        "55555555555555555555555555555555555555555555555555"
        "5225555555555555555555111";
    const std::string sizes =
        "21001100200000000001100000100000020010011000000000"
        "02020000000000000003311100101020020203001000000200"
        "00000022000000000010100000000000000000010000000010"
        "00000000020000000000101010000100000000000010001000"
        "00001001000000000212110010000000000000330000000000"
        "1001000000000000000000222";
    // Both strings are indexed by node number below, so a differing length must stop the test
    // here.
    ASSERT_EQ(tiers.size(), nodes().size());
    ASSERT_EQ(sizes.size(), nodes().size());
    double total = 0;
    for (uint32_t i = 0; i < nodes().size(); ++i) {
        const PrestigeTreeNode& n = nodes()[i];
        // The row is used as an index to build the name on the next lines, hence an assertion that
        // ends the test.
        ASSERT_LT(n.upgrade_row, game_content.upgrade_definitions.size());
        const std::string name =
            "node " + std::to_string(i) + " (" + game_content.upgrade_definitions[n.upgrade_row].key + ")";
        EXPECT_EQ(n.tier, tiers[i] - '0') << name;
        EXPECT_EQ(n.size, sizes[i] - '0') << name;
        // The sum guards all the prices at once: a changed tier, size or cost rule shifts the
        // total even where no single price is checked.
        total += prestige_node_cost(n);
        EXPECT_LE(n.links.size(), 6u) << name;
        EXPECT_EQ(game_content.upgrade_definitions[n.upgrade_row].vendor, vendor_accursed_elf) << name;
    }
    EXPECT_EQ(total, 87640.0);

    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (const PrestigeLinkPair& link : game_content.prestige_tree_links) {
        // Each pair is stored smaller number first, so 3-5 and 5-3 count as the same link and the
        // second insert fails.
        EXPECT_TRUE(pairs.insert({std::min(link.a, link.b), std::max(link.a, link.b)}).second)
            << link.a << "-" << link.b;
        // A link may stay in its tier or cross to the next one, but not skip a tier.
        EXPECT_LE(std::abs(nodes()[link.a].tier - nodes()[link.b].tier), 1) << link.a << "-" << link.b;
    }
    // The links are kept in the order made, each node's neighbour list too.
    EXPECT_EQ(game_content.prestige_tree_links.front(), (PrestigeLinkPair{0, 1}));
    EXPECT_EQ(game_content.prestige_tree_links.back(), (PrestigeLinkPair{272, 274}));
    EXPECT_EQ(nodes()[8].links, (std::vector<uint32_t>{6, 7, 11, 12, 272, 273}));

    // A breadth-first walk from node 0 must reach every node, or some could never be unlocked
    // through their neighbours. Joining 275 nodes takes 274 links and there are 288, so the graph
    // has loops; marking a node when it is queued keeps the walk from going round them.
    std::vector<bool> seen(nodes().size());
    std::deque<uint32_t> open{0};
    seen[0] = true;
    while (!open.empty()) {
        const uint32_t n = open.front();
        open.pop_front();
        for (uint32_t next : nodes()[n].links)
            if (!seen[next]) open.push_back(next), seen[next] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 275);

    // A rebuild replaces the lists instead of growing them.
    build_prestige_tree_layout();
    EXPECT_EQ(nodes().size(), 275u);
    EXPECT_EQ(game_content.prestige_tree_links.size(), 288u);
}

TEST_F(PrestigeTree, NodesKeepTheirBandsAndNeverOverlap) {
    struct Fixed {
        uint32_t node;
        float x, y;
    };
    // These coordinates are all multiples of one eighth, which a float holds exactly, so they are
    // compared without a tolerance.
    const Fixed fixed[] = {
        {0, 0.125f, 77}, {1, 0, 158.5f}, {2, -44, 214}, {3, 44, 214}, {4, -44, 273.25f}, {5, 44, 273.25f},
        {6, -44, 332.5f}, {7, 44, 332.5f}, {8, -0.875f, 430.75f}, {33, 0, 914}, {80, 0, 1502},
        {159, 0, 2568.5f}, {230, -1651.375f, 2115.75f}, {239, 1643.5f, 2046}, {272, -77.625f, 430.75f},
        {273, 75.875f, 430.75f}, {274, -154.375f, 430.75f},
    };
    for (const Fixed& f : fixed) {
        EXPECT_EQ(nodes()[f.node].x, f.x) << f.node;
        EXPECT_EQ(nodes()[f.node].y, f.y) << f.node;
    }
    // Lowest and highest y for each tier, indexed by the tier number. Neighbouring bands may
    // overlap: tier 2 starts at 501.25 while tier 1 runs on to 795, so a height alone does not
    // tell a node's tier.
    const float bands[6][2] = {{77, 332.5f},      {332.5f, 795},  {501.25f, 1387.375f},
                               {1027.75f, 1715}, {1250.125f, 2477}, {1833, 2568.5f}};
    constexpr float button = 48;  // the upgrade button's frame
    for (size_t i = 0; i < nodes().size(); ++i) {
        const PrestigeTreeNode& n = nodes()[i];
        EXPECT_TRUE(n.x >= -1651.375f && n.x <= 1643.5f) << i;
        EXPECT_TRUE(n.y >= bands[n.tier][0] && n.y <= bands[n.tier][1]) << i << " tier " << n.tier;
        // Starting at i + 1 visits each pair once. Two buttons overlap only when both distances
        // are under 48: nodes 8 and 272 share a height but are 76.75 apart across, which is
        // enough.
        for (size_t j = i + 1; j < nodes().size(); ++j)
            EXPECT_FALSE(std::abs(n.x - nodes()[j].x) < button && std::abs(n.y - nodes()[j].y) < button)
                << i << " and " << j;
    }
}

// The bad number is tried on either side of the link. Node 0 keeping its single neighbour shows
// that the valid side gets no half-made link either.
TEST_F(PrestigeTree, LinkingIgnoresNumbersOutsideTheList) {
    link_prestige_nodes(0, 275);
    link_prestige_nodes(400, 1);
    EXPECT_EQ(game_content.prestige_tree_links.size(), 288u);
    EXPECT_EQ(nodes()[0].links, (std::vector<uint32_t>{1}));
}

TEST_F(PrestigeTree, ReachabilityGrowsFromTheRootAsNodesAreBought) {
    open_attribute(attribute_accursed_elf);
    auto reachable = [] {
        std::vector<uint32_t> out;
        // The range deliberately runs one past the last node, so 275 must be answered as not
        // reachable.
        for (uint32_t n = 0; n < 276; ++n)
            if (prestige_node_reachable(n)) out.push_back(n);
        return out;
    };
    // With nothing bought the root alone is reachable; each purchase then adds the bought node's
    // neighbours, and bought nodes stay in the list.
    EXPECT_EQ(reachable(), (std::vector<uint32_t>{0}));
    // Exactly the root's price, so a balance equal to the cost is enough and ends at zero.
    game_state.blight = 8;
    buy_prestige_node(0);  // tier 0, size 2
    EXPECT_EQ(game_state.blight, 0.0);
    EXPECT_EQ(reachable(), (std::vector<uint32_t>{0, 1}));
    game_state.blight = 100;
    // open_attribute writes only the computed value, not a source for it, so it is set again
    // before the next purchase.
    open_attribute(attribute_accursed_elf);
    buy_prestige_node(1);
    EXPECT_EQ(reachable(), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(saves(), 2);
}

TEST_F(PrestigeTree, BuyingTakesTheCostOnceAndSwitchesFeatures) {
    open_attribute(attribute_accursed_elf);
    game_state.blight = 30;
    game_state.warpath_enabled = false;
    // Costs 24, leaving 6 of the 30. None of node 8's neighbours is bought, so buying by number
    // does not itself require the node to be reachable.
    buy_prestige_node(8);  // "warpath", tier 1, size 2
    EXPECT_EQ(game_state.blight, 6.0);
    EXPECT_NE(game_state.prestige_purchases[8].bought, 0u);
    EXPECT_TRUE(game_state.warpath_enabled);
    EXPECT_EQ(game_state.upgrade_levels[94], 0u);  // the node grants the effect, not the row's level
    EXPECT_GT(game_state.player_attributes[attribute_warpath].value, 0);

    open_attribute(attribute_accursed_elf);
    // Ample blight, so that only the earlier purchase can be the reason for the refusal.
    game_state.blight = 100;
    buy_prestige_node(8);
    EXPECT_EQ(game_state.blight, 100.0);  // already bought

    // Both flags start as true, so finding them false proves that node 274 cleared them.
    game_state.oversurge_enabled = game_state.oversurge_locked = true;
    buy_prestige_node(274);
    EXPECT_FALSE(game_state.oversurge_enabled);
    EXPECT_FALSE(game_state.oversurge_locked);
    // One save each for nodes 8 and 274; the refused repeat wrote none.
    EXPECT_EQ(saves(), 2);

    // Both are tier 5, size 3 in the digit strings above, so they share one price.
    EXPECT_EQ(prestige_node_cost(nodes()[238]), 3888.0);
    EXPECT_EQ(prestige_node_cost(nodes()[239]), 3888.0);
}

TEST_F(PrestigeTree, RefusedPurchasesChangeAndSaveNothing) {
    // Each attempt has a single reason to fail: plenty of blight but a closed vendor, then an open
    // vendor but no such node, then a valid node with 7 blight against a price of 8.
    game_state.blight = 1e6;
    open_attribute(attribute_accursed_elf, 0);
    buy_prestige_node(0);  // the vendor is closed
    open_attribute(attribute_accursed_elf);
    buy_prestige_node(275);
    game_state.blight = 7;
    buy_prestige_node(0);  // one short
    for (const PrestigePurchase& p : game_state.prestige_purchases) EXPECT_EQ(p.bought, 0u);
    EXPECT_EQ(game_state.blight, 7.0);
    EXPECT_EQ(saves(), 0);
}

}  // namespace

