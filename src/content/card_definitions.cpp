// PROVISIONAL: resets the tables to default rows only; the real builders
// replace this whole file.
#include "content/card_definitions.h"

#include "content/game_content.h"

void build_card_attribute_definitions() {
    construct_content_definitions(game_content.card_attribute_definitions.data(),
                                  game_content.card_attribute_definitions.size());
}

void build_enchantment_definitions() {
    construct_content_definitions(game_content.enchantment_definitions.data(),
                                  game_content.enchantment_definitions.size());
}
