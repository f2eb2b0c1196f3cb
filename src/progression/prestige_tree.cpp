/*
 * Prices nodes, tests their links to bought ones and carries out a purchase against the blight in
 * game_state. A node number indexes both the content's node list and the purchase list, so each is
 * bounds-checked separately.
 */
#include "progression/prestige_tree.h"

#include <cmath>
#include <iterator>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "state/game_state.h"

double prestige_node_cost(const PrestigeTreeNode& node) {
    // Tier 2 with size 1 costs 9 x 4 = 36.
    return std::pow(3.0, node.tier) * std::pow(2.0, node.size + 1);
}

bool prestige_node_reachable(uint32_t node) {
    const auto& nodes = game_content.prestige_tree_nodes;
    if (node >= nodes.size()) return false;
    if (node == 0) return true;
    const auto& purchases = game_state.prestige_purchases;
    for (uint32_t neighbour : nodes[node].links)
        if (neighbour < purchases.size() && purchases[neighbour].bought != 0) return true;
    return false;
}

void buy_prestige_node(uint32_t node) {
    GameState& g = game_state;
    const auto& nodes = game_content.prestige_tree_nodes;
    if (node >= nodes.size() || node >= g.prestige_purchases.size()) return;
    const PrestigeTreeNode& n = nodes[node];
    if (n.upgrade_row >= game_content.upgrade_definitions.size()) return;
    if (!is_vendor_unlocked(game_content.upgrade_definitions[n.upgrade_row].vendor)) return;
    if (g.prestige_purchases[node].bought != 0) return;
    const double cost = prestige_node_cost(n);
    // Written as a negation so that a NaN cost or balance refuses the purchase.
    if (!(cost <= g.blight)) return;
    g.blight -= cost;
    g.prestige_purchases[node].bought = 1;
    apply_upgrade_switches(n.upgrade_row);
    recompute_all_attributes();
    // Saved last, so the file holds the payment and the purchase together.
    save_current_game();
}
