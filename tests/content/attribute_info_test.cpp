/*
 * Checks the flags and categories that init_attribute_info writes into the attribute table of
 * game_content. One test compares each flag with its full list of kinds in both directions, the
 * other pins single rows through their attribute constants. The table is a global, so both fill it
 * before reading.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/game_content.h"

namespace {

// "name (kind)" of each kind, for a failure message.
std::string kind_names(const std::set<int>& kinds) {
    // An empty set gives "none", the text the test compares with, so a failed comparison prints
    // the offending kinds by itself.
    std::string out;
    for (int kind : kinds) out += (out.empty() ? "" : ", ") + attribute_name(kind) + " (" + std::to_string(kind) + ")";
    return out.empty() ? "none" : out;
}

// Covers the category too, where 0 means neither offensive nor defensive. The fields are listed by
// hand, so one added to AttributeInfo has to be added here as well.
bool no_flags(const AttributeInfo& i) {
    return !i.round_to_integer && !i.percent && !i.on_off && !i.rarity_unlock && !i.lower_is_better &&
           !i.hidden_in_stat_lists && i.category == 0 && !i.alternate_description;
}

}  // namespace

// Each flag on exactly the rows the flag lists name: a kind dropped from a
// list or added to one is named.
TEST(AttributeInfo, EachFlagSitsOnExactlyItsRows) {
    init_attribute_info();
    struct Flag {
        const char* name;
        bool (*has)(const AttributeInfo&);
        std::set<int> kinds;
    };
    // Offensive and defensive are two values of the single category field, so a kind can stand in
    // just one of those lists. The other flags are separate fields and may overlap: 20 is
    // round_to_integer, on_off and hidden_in_stat_lists at once.
    const Flag flags[] = {
        {"round_to_integer", [](const AttributeInfo& i) { return i.round_to_integer != 0; },
         {1, 2, 5, 8, 9, 18, 20, 22, 24, 25, 26, 29, 30, 31, 39, 40, 42, 43, 46, 55, 59, 60, 61, 62, 63, 64,
          65, 66, 67, 68, 69, 73, 75, 76, 77, 78, 79, 80, 81, 82, 84, 85, 86, 87, 88, 89, 98, 100, 101, 103,
          106, 115, 117, 119, 120}},
        {"percent", [](const AttributeInfo& i) { return i.percent != 0; },
         {10, 12, 15, 16, 28, 32, 33, 35, 36, 37, 41, 47, 48, 50, 51, 53, 57, 72, 83, 94, 95, 96, 97, 99,
          102, 104, 105, 116, 118}},
        {"on_off", [](const AttributeInfo& i) { return i.on_off != 0; },
         {20, 30, 31, 40, 42, 43, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 75, 76, 77, 87, 88, 89, 100, 101,
          106, 119, 120}},
        {"rarity_unlock", [](const AttributeInfo& i) { return i.rarity_unlock != 0; }, {84, 85, 86}},
        {"lower_is_better", [](const AttributeInfo& i) { return i.lower_is_better != 0; }, {3, 54, 102, 118}},
        {"hidden_in_stat_lists", [](const AttributeInfo& i) { return i.hidden_in_stat_lists != 0; }, {20}},
        {"offensive", [](const AttributeInfo& i) { return i.category == attribute_category_offensive; },
         {2, 4, 5, 10, 11, 12, 13, 14, 16, 18, 19, 28, 29, 40, 47, 50, 51, 53, 54, 55, 56, 71, 72, 73, 74,
          78, 79, 115}},
        {"defensive", [](const AttributeInfo& i) { return i.category == attribute_category_defensive; },
         {1, 3, 7, 15, 24, 34, 41}},
        {"alternate_description", [](const AttributeInfo& i) { return i.alternate_description != 0; },
         {107, 108, 109, 110, 111, 112, 113}},
    };
    for (const Flag& flag : flags) {
        // Differences are collected over all kinds before anything is checked, so one run names
        // each wrong row of a flag, not just the first.
        std::set<int> besides, missing;
        for (int kind = 0; kind < attribute_kind_count; ++kind) {
            const bool has = flag.has(game_content.attribute_info_table[size_t(kind)]);
            if (has && !flag.kinds.count(kind)) besides.insert(kind);
            if (!has && flag.kinds.count(kind)) missing.insert(kind);
        }
        EXPECT_EQ(kind_names(besides), "none") << flag.name << " sits on rows its list does not name";
        EXPECT_EQ(kind_names(missing), "none") << flag.name << " is missing from rows its list names";
    }
}

TEST(AttributeInfo, RowsThatDecideBehaviour) {
    game_content.attribute_info_table[50].percent = 0;  // a stale table is rewritten whole
    game_content.attribute_info_table[0].percent = 1;
    init_attribute_info();
    const auto& t = game_content.attribute_info_table;
    // Kind 0 was given a percent flag above, so this passes only if the rewrite clears flags as
    // well as setting them.
    for (int kind : {0, 21, 27, 90, 91, 92, 93}) EXPECT_TRUE(no_flags(t[kind])) << kind;
    EXPECT_TRUE(t[attribute_critical_chance].percent);
    EXPECT_TRUE(t[attribute_critical_on_first_attack_after_reveal_chance].percent);
    // A switch is also a whole number, so on_off and round_to_integer go together here.
    EXPECT_TRUE(t[attribute_witch_doctor].on_off && t[attribute_witch_doctor].round_to_integer);
    EXPECT_TRUE(t[attribute_unit_cards].rarity_unlock && !t[attribute_unit_cards].on_off);
    EXPECT_TRUE(t[attribute_projectile_sweep].hidden_in_stat_lists && t[attribute_projectile_sweep].on_off);
    EXPECT_TRUE(t[attribute_card_reroll_cost].lower_is_better && t[attribute_card_reroll_cost].percent);
    EXPECT_EQ(t[attribute_health].category, attribute_category_defensive);
    EXPECT_EQ(t[attribute_hook_cooldown].category, attribute_category_offensive);
    EXPECT_EQ(t[attribute_attack_speed].round_to_integer, 0);
    // Walks the enum values from first to last, so a new attribute placed between these two must
    // also have an alternate description.
    for (int kind = attribute_high_shaman_upgrades_enhanced; kind <= attribute_defensive_upgrades_enhanced; ++kind)
        EXPECT_TRUE(t[kind].alternate_description) << kind;
}

