// The blight rows' value transforms and description placeholders, reached
// through the upgrade table as the tooltips reach them: they follow the game
// state (the highest level, the offering's kills, the levels bought, the
// player's critical gold multiplier).
#include "progression/blight_row_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/localisation.h"
#include "state/game_state.h"

namespace {

const auto& rows() { return game_content.upgrade_definitions; }

// A default game state over the real upgrade table; the state before is put back.
class BlightRowValues : public ::testing::Test {
protected:
    void SetUp() override {
        saved_state_ = game_state;
        game_state = GameState{};
        init_upgrade_definitions();
    }
    void TearDown() override { game_state = saved_state_; }

    GameState saved_state_;
};

// The values a modifier gives over `level` bought levels, added up.
double summed(const AttributeModifier& m, int level) {
    double total = 0;
    for (double v : modifier_upgrade_contributions(m, level)) total += v;
    return total;
}

TEST_F(BlightRowValues, TransformsFollowTheGameState) {
    const AttributeModifier& life_force = rows()[upgrade_row_tyrants_life_force].modifiers[0];
    struct Case {
        int highest_level;
        int bought;
        double health_percent;
    };
    const Case cases[] = {{29, 3, 0.0}, {30, 1, 0.1}, {59, 2, 0.2}, {60, 1, 0.2}, {90, 3, 0.9}, {1, 3, 0.0}};
    for (const Case& c : cases) {
        game_state.max_level = c.highest_level;
        EXPECT_NEAR(summed(life_force, c.bought), c.health_percent, 1e-12)
            << "highest level " << c.highest_level << ", bought " << c.bought;
    }

    const AttributeModifier& offering = rows()[upgrade_row_offering].modifiers[0];
    game_state.kill_buff_total = 0;
    EXPECT_EQ(summed(offering, 3), 0.0);
    game_state.kill_buff_total = 50;
    EXPECT_NEAR(summed(offering, 2), 1.0, 1e-12);  // +100 % damage
    // Kills count only through the second modifier on every friendly unit.
    EXPECT_EQ(rows()[upgrade_row_offering].modifiers[1].attribute, attribute_each_kill_damage_buff);
    EXPECT_EQ(rows()[upgrade_row_offering].modifiers[1].target_tags, 0x1u);
}

std::string amber(const std::string& text) { return "{{color=F3AC67FF}}" + text + "{{/color}}"; }

std::string fill(int row, const char* name) {
    std::string out = "unset";
    rows()[row].description_placeholders.at(name)(out, nullptr);
    return out;
}

TEST_F(BlightRowValues, DescriptionPlaceholdersShowTheCurrentState) {
    // The sum of the levels bought plus the next, capped at max level 3; the
    // transform never enters it (the highest level is 1 here).
    const char* life_force_by_level[] = {"10%", "20%", "30%", "30%"};
    for (int level = 0; level <= 3; ++level) {
        game_state.upgrade_levels[upgrade_row_tyrants_life_force] = level;
        EXPECT_EQ(fill(upgrade_row_tyrants_life_force, "value"), amber(life_force_by_level[level]));
    }
    game_state.upgrade_levels[upgrade_row_offering] = 1;
    EXPECT_EQ(fill(upgrade_row_offering, "value"), amber("2%"));

    // Open-ended rows and rows without effects, or outside the table, sum to 0.
    game_state.upgrade_levels[63] = 4;
    EXPECT_EQ(format_upgrade_value_sum_percent(63), amber("0%"));
    EXPECT_EQ(format_upgrade_value_sum_percent(13), amber("0%"));
    EXPECT_EQ(format_upgrade_value_sum_percent(-1), amber("0%"));
    EXPECT_EQ(format_upgrade_value_sum_percent(upgrade_definition_count), amber("0%"));

    game_state.player_attributes[attribute_critical_gold_drop_multiplier].value = 12.5;
    EXPECT_EQ(fill(upgrade_row_goldcaller, "value1"), amber("12.5"));
    game_state.player_attributes[attribute_critical_gold_drop_multiplier].value = 2.0 / 3.0;
    EXPECT_EQ(fill(upgrade_row_goldcaller, "value1"), amber("0.67"));
    // The two rows name each other.
    EXPECT_EQ(fill(upgrade_row_goldcaller, "value2"), translate("plunder-advance"));
    EXPECT_EQ(fill(upgrade_row_plunder_advance, "value"), translate("goldcaller"));
}

}  // namespace
