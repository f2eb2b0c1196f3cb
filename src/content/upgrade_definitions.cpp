// PROVISIONAL: resets the table to default rows only; the real builders
// replace this whole file.
#include "content/upgrade_definitions.h"

#include "content/game_content.h"

void init_upgrade_definitions() {
    construct_content_definitions(game_content.upgrade_definitions.data(),
                                  game_content.upgrade_definitions.size());
    init_upgrade_definitions_part2();
}

void init_upgrade_definitions_part2() {}
