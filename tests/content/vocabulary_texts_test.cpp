// Attribute and target-filter descriptions through the real localisation,
// and the shipped English texts of every key the vocabulary produces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/attributes.h"
#include "content/game_content.h"
#include "content/tag_placeholders.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "shipped_languages.h"

namespace {

// The opening tag expected for the fixture's keyword colour: 243, 172 and 103 are F3, AC and 67 in
// hex, followed by full alpha FF.
constexpr const char* kAmber = "{{color=F3AC67FF}}";

class VocabularyTexts : public ::testing::Test {
  protected:
    // The keywords and the language table are globals, so each test starts from a reset state.
    // Only fighter and creatures become keywords here; other names count as ordinary text or
    // placeholders.
    void SetUp() override {
        reset_localisation_for_tests();
        game_content.trait_keywords.clear();
        TraitKeyword keyword;
        keyword.colour[0] = 243 / 255.0f;
        keyword.colour[1] = 172 / 255.0f;
        keyword.colour[2] = 103 / 255.0f;
        game_content.trait_keywords["fighter"] = keyword;
        game_content.trait_keywords["creatures"] = keyword;
        active_language_table["fighter"] = "Fighter";
        active_language_table["creatures"] = "Creatures";
    }
    void TearDown() override {
        game_content.trait_keywords.clear();
        reset_localisation_for_tests();
    }
};

}  // namespace

TEST_F(VocabularyTexts, AttributeTextFillsOnlyTraitKeywords) {
    active_language_table["health"] = "Health";
    active_language_table["damage"] = "Damage of {fighter} units, {amount} per hit";

    // The earlier entry shows that names are appended to the caller's list, not replaced.
    std::vector<std::string> names = {"earlier"};
    EXPECT_EQ(describe_attribute(attribute_health, true, &names), "Health");
    EXPECT_EQ(names, (std::vector<std::string>{"earlier"}));

    // A placeholder that is no keyword, such as {amount}, stays in the text for the caller to
    // fill, yet its name is still collected.
    EXPECT_EQ(describe_attribute(attribute_damage, true, &names),
              std::string("Damage of ") + kAmber + "Fighter{{/color}} units, {amount} per hit");
    EXPECT_EQ(names, (std::vector<std::string>{"earlier", "fighter", "amount"}));
    // With false the keyword's text is filled in without colour tags.
    EXPECT_EQ(describe_attribute(attribute_damage, false), "Damage of Fighter units, {amount} per hit");

    EXPECT_EQ(describe_attribute(attribute_scale, true), "scale");  // untranslated: the key shows
    EXPECT_EQ(describe_attribute(27, true), "???");
}

TEST_F(VocabularyTexts, TargetFilterTranslatesEachKeyAndFillsKeywords) {
    active_language_table["melee"] = "melee";
    active_language_table["units-tag"] = "units ({fighter})";
    // The mask yields melee and units-tag, each translated and joined by a space. {fighter} stays
    // unfilled because only keywords among the mask's own names are filled in.
    EXPECT_EQ(describe_target_filter(0x5), "melee units ({fighter})");  // no keyword in the list
    // Now fighter is in the list, so the placeholder is filled and coloured, while the leading
    // word, translated as a key of its own, stays plain.
    EXPECT_EQ(describe_target_filter(0x1001),
              std::string("Fighter units (") + kAmber + "Fighter{{/color}})");
    EXPECT_EQ(describe_target_filter(0x10001), "totems");
    EXPECT_EQ(describe_target_filter(0), "");
}

TEST_F(VocabularyTexts, TagPlaceholdersSkipOtherNames) {
    std::map<std::string, std::string> map = {{"value", "3"}};
    // Only creatures is a keyword: value keeps its 3 and melee gets no entry.
    fill_tag_placeholders({"creatures", "value", "melee"}, map, false);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"creatures", "Creatures"}, {"value", "3"}}));
    fill_tag_placeholders({}, map, true);
    EXPECT_EQ(map.size(), 2u);
}

// Every key the vocabulary and the attribute names can produce has an English
// text in the shipped archive, so no description shows a bare key.
TEST(EnglishTexts, VocabularyKeysAreTranslated) {
    ASSERT_TRUE(load_shipped_languages());

    std::vector<std::string> keys;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        if (attribute_name(kind) != "???") keys.push_back(attribute_name(kind));
    }
    for (uint32_t bit = 1; bit <= 0x10000; bit <<= 1) {
        // Adding both side bits makes the friendly key appear, which 0x1 alone would replace with
        // all-your-units; that one is added by hand below.
        for (const std::string& k : target_filter_names(bit | 0x3)) keys.push_back(k);
    }
    keys.push_back("all-your-units");
    // One past the last kind and rarity too: their fallback names.
    for (int32_t kind = unit_kind_player; kind <= unit_kind_count; ++kind) keys.push_back(unit_kind_name(kind));
    for (int32_t r = rarity_common; r <= rarity_count; ++r) keys.push_back(rarity_name(r));
    // Rows in the gaps and row 56 add the fallback key, as bloodline 9 does in the next loop, so
    // the fallbacks need a translation too.
    for (int32_t row = 0; row <= 56; ++row) keys.push_back(card_art_name(row));
    for (int32_t b = 0; b <= 9; ++b) keys.push_back(bloodline_name(b));
    for (const std::string& key : keys) EXPECT_TRUE(has_translation(key)) << key;

    unload_shipped_languages();
}
