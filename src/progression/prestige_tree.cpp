// PROVISIONAL: empties the tree only; the real layout replaces this file.
#include "progression/prestige_tree.h"

#include "content/game_content.h"

void build_prestige_tree_layout() {
    game_content.prestige_tree_nodes.clear();
    game_content.prestige_tree_links.clear();
}
