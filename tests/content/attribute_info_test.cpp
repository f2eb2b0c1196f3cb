#include <gtest/gtest.h>

#include "content/game_content.h"

namespace {

struct FlagCounts {
    int integral = 0, percent = 0, on_off = 0, rarity = 0, lower = 0, hidden = 0, offensive = 0,
        defensive = 0, alternate = 0;
};

FlagCounts count_flags() {
    FlagCounts n;
    for (const AttributeInfo& info : game_content.attribute_info_table) {
        n.integral += info.round_to_integer;
        n.percent += info.percent;
        n.on_off += info.on_off;
        n.rarity += info.rarity_unlock;
        n.lower += info.lower_is_better;
        n.hidden += info.hidden_in_stat_lists;
        n.offensive += info.category == attribute_category_offensive;
        n.defensive += info.category == attribute_category_defensive;
        n.alternate += info.alternate_description;
    }
    return n;
}

bool no_flags(const AttributeInfo& i) {
    return !i.round_to_integer && !i.percent && !i.on_off && !i.rarity_unlock && !i.lower_is_better &&
           !i.hidden_in_stat_lists && i.category == 0 && !i.alternate_description;
}

}  // namespace

TEST(AttributeInfo, FlagListsHaveTheirSizes) {
    init_attribute_info();
    const FlagCounts n = count_flags();
    EXPECT_EQ(n.integral, 55);
    EXPECT_EQ(n.percent, 29);
    EXPECT_EQ(n.on_off, 27);
    EXPECT_EQ(n.rarity, 3);
    EXPECT_EQ(n.lower, 4);
    EXPECT_EQ(n.hidden, 1);
    EXPECT_EQ(n.offensive, 28);
    EXPECT_EQ(n.defensive, 7);
    EXPECT_EQ(n.alternate, 7);
}

TEST(AttributeInfo, RowsThatDecideBehaviour) {
    game_content.attribute_info_table[50].percent = 0;  // a stale table is rewritten whole
    game_content.attribute_info_table[0].percent = 1;
    init_attribute_info();
    const auto& t = game_content.attribute_info_table;
    for (int kind : {0, 21, 27, 90, 91, 92, 93}) EXPECT_TRUE(no_flags(t[kind])) << kind;
    EXPECT_TRUE(t[attribute_critical_chance].percent);
    EXPECT_TRUE(t[attribute_critical_on_first_attack_after_reveal_chance].percent);
    EXPECT_TRUE(t[attribute_witch_doctor].on_off && t[attribute_witch_doctor].round_to_integer);
    EXPECT_TRUE(t[attribute_unit_cards].rarity_unlock && !t[attribute_unit_cards].on_off);
    EXPECT_TRUE(t[attribute_projectile_sweep].hidden_in_stat_lists && t[attribute_projectile_sweep].on_off);
    EXPECT_TRUE(t[attribute_card_reroll_cost].lower_is_better && t[attribute_card_reroll_cost].percent);
    EXPECT_EQ(t[attribute_health].category, attribute_category_defensive);
    EXPECT_EQ(t[attribute_hook_cooldown].category, attribute_category_offensive);
    EXPECT_EQ(t[attribute_attack_speed].round_to_integer, 0);
    for (int kind = attribute_high_shaman_upgrades_enhanced; kind <= attribute_defensive_upgrades_enhanced; ++kind)
        EXPECT_TRUE(t[kind].alternate_description) << kind;
}
