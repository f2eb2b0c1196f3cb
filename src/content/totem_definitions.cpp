// PROVISIONAL: resets the table to default rows only; the real builder
// replaces this whole file.
#include "content/totem_definitions.h"

#include "content/game_content.h"

void build_totem_definitions() {
    construct_content_definitions(game_content.totem_definitions.data(),
                                  game_content.totem_definitions.size());
}
