// Layout of the prestige tree: nodes naming blight upgrade rows, and the
// links between them. PROVISIONAL: only the records and a builder that
// empties them; the prestige-tree work fills in both.
#pragma once
#include <cstdint>
#include <vector>

struct PrestigeTreeNode {
    int32_t upgrade_row = 0;
    int32_t variant = 0;  // level index; 0 for all but three nodes of one row
    float x = 0, y = 0;
    int32_t tier_exponent = 0;
    int32_t size_exponent = 0;
    std::vector<int32_t> links;  // indexes of linked nodes
};

// One bought-or-not entry per node of the layout, parallel to its node list.
struct PrestigePurchase {
    int32_t count = 0;  // 1 or more: bought
    uint32_t bought = 0;  // as saved; a save read sets count from it
    bool muted = false;   // its purchase notice is silenced
};

struct PrestigeTreeLink {
    int32_t from = 0;
    int32_t to = 0;
};

// Rebuilds game_content.prestige_tree_nodes and prestige_tree_links.
void build_prestige_tree_layout();
