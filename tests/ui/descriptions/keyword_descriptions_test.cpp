// The trait keywords' explanations that need more than the tables.
#include "ui/descriptions/keyword_descriptions.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "fresh_content_tables.h"
#include "platform/localisation.h"
#include "platform/random.h"

namespace {

// The sample unit's row a test changes is built afresh after it.
using KeywordDescriptions = FreshContentTables;

TEST_F(KeywordDescriptions, RageDescriptionLeavesTheGeneratorAlone) {
    active_language_table["rage-description"] = "{0}|{1}|{2}";
    game_content.unit_definitions[0].base_values[attribute_rage_attack_speed_increase] = 0.2;
    game_content.unit_definitions[0].base_values[attribute_rage_movement_speed_increase] = -0.1;
    game_content.unit_definitions[0].base_values[attribute_heal_percent_when_in_rage] = 0.2;
    game_rng_state = 12345;
    EXPECT_EQ(rage_description(), "+20%|-10%|20%");
    EXPECT_EQ(game_rng_state, 12345u);
}

}  // namespace
