// The prestige tree: a fixed graph of nodes that blight buys once each. Each
// node grants a step of one upgrade row's effect; a node can be bought when
// it is the root or touches a bought node. The layout is content, rebuilt
// with the other tables; the purchases belong to the game state and the save.
#pragma once
#include <cstdint>

#include "content/prestige_tree_layout.h"
#include "state/progression_records.h"

// The node of a vendor's own row, in the calls that take a row or a node of
// the tree: none.
inline constexpr int32_t no_prestige_node = -1;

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
