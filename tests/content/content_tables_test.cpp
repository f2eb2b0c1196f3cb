// The smaller content tables against the values they were transcribed from:
// the trials, the tips, the lore (intro slides, trait keywords, the enemy
// chieftains' names), the spells and the vendors.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/game_content.h"
#include "content/lore_tables.h"
#include "content/tip_definitions.h"
#include "content/trial_definitions.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"

namespace {

// Builds the content tables anew for each test. Localisation is reset on both sides, so these
// tests see no text left by earlier ones and leave none behind.
class ContentTables : public testing::Test {
protected:
    void SetUp() override {
        reset_localisation_for_tests();
        init_content_tables();
    }
    void TearDown() override { reset_localisation_for_tests(); }
};

}  // namespace

TEST_F(ContentTables, TrialsEnabledAndRewards) {
    const auto& trials = game_content.trial_definitions;
    for (int i = 0; i < trial_definition_count; ++i) {
        // The enabled trials are not one continuous run: 4 and 6 are off between enabled ones, as
        // is anything after 7.
        bool enabled = i == 0 || i == 1 || i == 2 || i == 3 || i == 5 || i == 7;
        EXPECT_EQ(trials[size_t(i)].enabled, enabled ? 1 : 0) << i;
        EXPECT_EQ(trials[size_t(i)].icon, "wip-challenge");
        // Stops the test before the first reward is read from an empty list.
        ASSERT_EQ(trials[size_t(i)].rewards.size(), 1u);
        const AttributeModifier& reward = trials[size_t(i)].rewards[0];
        EXPECT_EQ(reward.target_tags, 0x1u);
        EXPECT_EQ(reward.attribute, attribute_damage);
        EXPECT_EQ(reward.operation, modifier_multiplier);
        // All trials, disabled ones included, share one reward: a 1.05 multiplier on the damage of
        // units with tag 0x1.
        EXPECT_EQ(reward.values, std::vector<double>{1.05});
        if (i >= 4) {
            EXPECT_TRUE(trials[size_t(i)].description_values.empty()) << i;
        }
    }
    EXPECT_TRUE(trials[7].restrictions.empty());
    EXPECT_EQ(trials[2].description_values, (std::vector<std::string>{"25%", "25%", "4"}));
    EXPECT_EQ(trials[1].description_values, (std::vector<std::string>{"30%", "100%"}));
    // Has to hold before the entries are indexed below, and stops the test if it does not.
    ASSERT_EQ(trials[5].restrictions.size(), 5u);
    EXPECT_EQ(trials[5].restrictions[0].inverted, 1);
    EXPECT_EQ(trials[5].restrictions[1].values, std::vector<double>{-1.0});
    EXPECT_EQ(trials[3].restrictions[1].target_kind, unit_kind_shaman);

    // Every trial measures its progress the one way progression hands over.
    ASSERT_NE(trial_hooks.level_60_progress, nullptr);
    // The null check above is what gives this loop its force: if the hook were unset, rows with a
    // null progress pointer would compare equal to it and pass.
    for (int i = 0; i < trial_definition_count; ++i)
        EXPECT_EQ(trials[size_t(i)].progress, trial_hooks.level_60_progress) << i;
}

// The rows' contexts and pointers; what sets a tip off is the tips' own
// conditions (ui/onboarding) reading the game state.
TEST_F(ContentTables, TipRowsContextsAndPointers) {
    const auto& tips = game_content.tip_definitions;
    // These two rows stay in the table but have the context that never applies, and row 11 has no
    // trigger either.
    EXPECT_EQ(tips[11].context, tip_context_never);
    EXPECT_EQ(tips[12].context, tip_context_never);
    EXPECT_EQ(tips[11].trigger, nullptr);
    // Angles are stored in radians although the expected values are written in degrees: -20
    // degrees is about -0.349. The tolerance covers the shortened pi and the rounding of the
    // stored value.
    EXPECT_NEAR(tips[3].pointers[0].angle, -20 * 3.14159265 / 180, 1e-6);
    EXPECT_NEAR(tips[0].pointers[0].angle, 105 * 3.14159265 / 180, 1e-6);
}

TEST_F(ContentTables, LoreTables) {
    ASSERT_EQ(game_content.intro_slides.size(), 5u);
    EXPECT_EQ(game_content.intro_slides[1].text, "intro-line-1");
    EXPECT_EQ(game_content.intro_slides[4].seconds, 4.0f);
    EXPECT_EQ(game_content.enemy_chieftain_name_parts.size(), 37u);
    EXPECT_EQ(game_content.enemy_chieftain_epithets.size(), 42u);
    EXPECT_EQ(game_content.enemy_chieftain_epithets.back(), "wrecker");
    EXPECT_EQ(game_content.vendor_definitions[5].key, "accursed-elf");
    // Colour channels run from 0 to 1, so a byte value of 249 is stored as about 0.976.
    EXPECT_FLOAT_EQ(game_content.vendor_definitions[0].colour[2], 249 / 255.0f);
    EXPECT_FALSE(game_content.spell_definitions[0].needs_target);
    EXPECT_TRUE(game_content.spell_definitions[0].placement_effect.empty());
    EXPECT_EQ(game_content.spell_definitions[1].unlock_attribute, attribute_black_hole_spell);
    EXPECT_EQ(game_content.trait_keywords.size(), 10u);
    // The singular and the plural are separate keys, so a text can use either form. Looking them
    // up with at() fails the test if one is missing.
    const TraitKeyword& a = game_content.trait_keywords.at("spellcaster");
    const TraitKeyword& b = game_content.trait_keywords.at("spellcasters");
    EXPECT_EQ(a.description, b.description);
    // The colours are copied into vectors so that their four numbers are compared. Comparing the
    // arrays directly would compare addresses.
    EXPECT_EQ(std::vector<float>(a.colour, a.colour + 4), std::vector<float>(b.colour, b.colour + 4));
}

TEST_F(ContentTables, UnitKindsInCategoryListEachKindOnceAscending) {
    // The mask has two bits, and a unit belongs to the category only if it carries both. The
    // expected list is worked out here from the unit table instead of being written down, so it
    // follows changes to the units.
    std::string text = unit_kinds_in_category(0x4001);
    std::vector<int32_t> kinds;
    for (const UnitDefinition& d : game_content.unit_definitions)
        if ((d.tags & 0x4001) == 0x4001 && d.kind && std::find(kinds.begin(), kinds.end(), d.kind) == kinds.end())
            kinds.push_back(d.kind);
    // Table order need not be kind order. Several rows can share a kind, so duplicates are dropped
    // above and the rest sorted here to match the promised ascending list.
    std::sort(kinds.begin(), kinds.end());
    std::string expected;
    // The separator goes in front of each name but the first, so none trails at the end.
    for (int32_t k : kinds) expected += (expected.empty() ? "" : ", ") + translate(unit_kind_name(k));
    // Without this, an empty category would pass, as an empty text would equal an empty
    // expectation.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(text, expected);
    // With localisation reset, the prefix appears as its bare key, and the same list of kinds
    // follows it.
    EXPECT_EQ(category_contents_text(0x4001), "unit-category-containing: " + expected);
}

