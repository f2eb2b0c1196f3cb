/*
 * Checks how attributes are worked out, cleared and named. Each formula case builds a fresh record
 * from a base and a list of contributions, evaluates it for one attribute kind, and compares both
 * the returned number and the one stored in the record. The table test dirties a few records and
 * expects a full reset. The name test walks the whole range of kinds and both of its ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "content/attributes.h"
#include "content/game_content.h"

namespace {

struct Case {
    const char* name;
    int32_t kind;
    double base;
    std::vector<AttributeContribution> contributions;
    double expected;
};

// Builds one contribution with a fixed source, so the cases differ only in operation, value and
// order.
AttributeContribution c(uint32_t operation, double value) {
    AttributeContribution contribution;
    contribution.operation = operation;
    contribution.value = value;
    contribution.source = source_player_upgrade;
    return contribution;
}

class AttributeEvaluation : public ::testing::Test {
  protected:
    // Runs before each formula test, so the per-kind information is in place before any evaluation
    // looks at a kind.
    void SetUp() override { init_attribute_info(); }
};

}  // namespace

TEST_F(AttributeEvaluation, FormulaAndRounding) {
    // The cases together pin down (base + additions) * (1 + sum of percents) * product of
    // multipliers + flat. Percents add up before they multiply: 3 * (1 + 0.5 + 0.5) = 6, not 6.75.
    // Flat values come last and are not scaled: 10 * 2 + 5 = 25. Rounding follows the flat part,
    // so 50 * 0 + 2.5 gives 3 for health, and halves round away from zero.
    const Case cases[] = {
        {"integral half up", attribute_health, 100.5, {}, 101.0},
        {"integral half down", attribute_health, -100.5, {}, -101.0},
        {"integral below half", attribute_damage, 0.49, {}, 0.0},
        {"fractional kept", attribute_attack_speed, 0.85, {}, 0.85},
        {"multipliers cancel", attribute_attack_speed, 7.25, {c(modifier_multiplier, 2), c(modifier_multiplier, 0.5)}, 7.25},
        {"percents sum", attribute_attack_speed, 3, {c(modifier_percent, 0.5), c(modifier_percent, 0.5)}, 6},
        {"flat after factors", attribute_attack_speed, 10, {c(modifier_percent, 1.0), c(modifier_flat, 5)}, 25},
        {"add to base before factors", attribute_attack_speed, 10, {c(modifier_add_to_base, 2), c(modifier_multiplier, 3)}, 36},
        {"unknown operation ignored", attribute_attack_speed, 10, {c(4, 100), c(7, 3)}, 10},
        {"no clamp below zero", attribute_attack_speed, 10, {c(modifier_percent, -1.5), c(modifier_flat, 1)}, -4},
        {"zero multiplier keeps flat", attribute_health, 50, {c(modifier_multiplier, 0), c(modifier_flat, 2.5)}, 3},
        {"unnamed kind fractional", attribute_projectile_bounces, 1.5, {}, 1.5},
        {"out of range kind not rounded", 500, 1.5, {}, 1.5},
    };
    for (const Case& t : cases) {
        AttributeValue record;
        record.base = t.base;
        record.contributions = t.contributions;
        EXPECT_DOUBLE_EQ(evaluate_attribute(record, t.kind), t.expected) << t.name;
        // Evaluation also writes its result into the record, so this has to follow the call above.
        EXPECT_DOUBLE_EQ(record.value, t.expected) << t.name << " (stored)";
    }
}

TEST(AttributeTable, InitEmptiesEveryRecord) {
    AttributeTable table;
    table[attribute_damage].base = 4;
    table[attribute_damage].value = 9;
    table[attribute_damage].contributions.push_back(c(modifier_flat, 1));
    // A second, high index shows that the reset reaches beyond the low kinds.
    table[120].base = 1;
    init_attribute_table(table);
    for (const AttributeValue& record : table) {
        EXPECT_TRUE(record.contributions.empty());
        EXPECT_EQ(record.base, 0.0);
        EXPECT_EQ(record.value, 0.0);
    }
}

TEST(AttributeNames, KeysAndUnnamedKinds) {
    EXPECT_EQ(attribute_name(attribute_none), "none");
    EXPECT_EQ(attribute_name(1), "health");
    EXPECT_EQ(attribute_name(89), "unit-dragon");
    EXPECT_EQ(attribute_name(120), "oversurge");
    // 21 and 27 are numbers no attribute has.
    constexpr int32_t unused_kinds[] = {21, 27};
    // The count is one past the last kind and -1 is below the first, so both ends of the range
    // must give the fallback and not index the names.
    for (int32_t kind : {unused_kinds[0], unused_kinds[1], attribute_kind_count, -1})
        EXPECT_EQ(attribute_name(kind), "???") << kind;
    // Every named kind has a distinct lower-case hyphenated key.
    std::vector<std::string> seen;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        const std::string name = attribute_name(kind);
        if (std::ranges::find(unused_kinds, kind) != std::end(unused_kinds)) continue;
        // The fallback text contains characters outside this set, so a kind that loses its name
        // fails here unless it is listed as unused.
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << name;
        // Compares with the names gathered so far, which covers each pair once.
        for (const std::string& other : seen) EXPECT_NE(name, other);
        seen.push_back(name);
    }
}
