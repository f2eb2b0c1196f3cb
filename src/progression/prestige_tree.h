// The prestige tree: a fixed graph of nodes that blight buys once each. Each
// node grants a step of one upgrade row's effect; a node can be bought when
// it is the root or touches a bought node. The layout is content, rebuilt
// with the other tables; the purchases belong to the game state and the save.
#pragma once
#include <cstdint>
#include <vector>

#include "state/progression_records.h"

struct PrestigeTreeNode {
    uint32_t upgrade_row = 0;  // the row whose effect the node grants; its vendor gates the node
    int32_t variant = 0;       // highest level step of the row's effect granted (0 = the first)
    int32_t tier = 0;          // 0..5: cost exponent of 3
    int32_t size = 0;          // 0..3: cost exponent of 2 is size + 1
    float x = 0, y = 0;        // in the tree's own plane; the root at the top, the tree growing to larger y
    std::vector<uint32_t> links;  // neighbours, in the order the links were made
};

// One link of the tree, drawn as one connector.
struct PrestigeLinkPair {
    uint32_t a = 0;
    uint32_t b = 0;

    bool operator==(const PrestigeLinkPair&) const = default;
};

inline constexpr uint32_t prestige_tree_node_count = 275;

// Appends a node without links to game_content.prestige_tree_nodes.
void add_prestige_node(uint32_t upgrade_row, int32_t variant, float x, float y, int32_t tier, int32_t size);
// Links two existing nodes both ways and records the pair; a number outside
// the node list makes it do nothing.
void link_prestige_nodes(uint32_t a, uint32_t b);
// Empties the node and link lists and builds the whole layout.
void build_prestige_tree_layout();

// Blight price of a node: 3^tier x 2^(size + 1).
double prestige_node_cost(const PrestigeTreeNode& node);
// The root always; any other node while one of its neighbours is bought. A
// number outside the node list is never reachable.
bool prestige_node_reachable(uint32_t node);
// Buys a node when it exists, its row's vendor is open, it is not bought yet
// and the blight covers its price; then applies the row's switch side effects,
// recomputes the attributes and saves. Reachability is the caller's test.
// Anything refused changes nothing.
void buy_prestige_node(uint32_t node);
