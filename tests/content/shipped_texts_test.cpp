// The shipped English texts against the content tables: every localisation
// key a table names (and its "-description" where the screens show one) has a
// text, so no card, tooltip or offer falls back to showing the key itself.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "shipped_languages.h"

namespace {

struct NamedKey {
    std::string table;
    std::string key;
};

// The keys of every content table that the screens translate.
std::vector<NamedKey> content_text_keys() {
    std::vector<NamedKey> keys;
    auto name_and_description = [&](const char* table, const std::string& key) {
        if (key.empty()) return;
        keys.push_back({table, key});
        keys.push_back({table, key + "-description"});
    };
    // Only the player's units are cards; the griffon's "wip" names no text.
    for (const UnitDefinition& unit : game_content.unit_definitions)
        if ((unit.tags & unit_tag_player_side) && !unit.base_key.empty()) keys.push_back({"unit", unit.base_key});
    for (const ContentDefinition& totem : game_content.totem_definitions)
        if (totem.enabled) name_and_description("totem", totem.key);
    for (const ContentDefinition& upgrade : game_content.upgrade_definitions) name_and_description("upgrade", upgrade.key);
    for (const TrialDefinition& trial : game_content.trial_definitions)
        if (trial.enabled) name_and_description("trial", trial.key);
    for (const SpellDefinition& spell : game_content.spell_definitions) name_and_description("spell", spell.key);
    for (const VendorDefinition& vendor : game_content.vendor_definitions) keys.push_back({"vendor", vendor.key});
    for (int32_t bloodline = 0; bloodline < chieftain_ability_count; ++bloodline)
        name_and_description("chieftain bloodline", bloodline_name(bloodline));
    for (const std::string& name : game_content.enemy_chieftain_name_parts) keys.push_back({"chieftain name", name});
    return keys;
}

class ShippedTexts : public testing::Test {
protected:
    void SetUp() override {
        init_content_tables();
        ASSERT_TRUE(load_shipped_languages());
    }
    void TearDown() override { unload_shipped_languages(); }
};

}  // namespace

TEST_F(ShippedTexts, EveryKeyOfTheContentTablesHasAnEnglishText) {
    const std::vector<NamedKey> keys = content_text_keys();
    ASSERT_GT(keys.size(), 300u);
    for (const NamedKey& k : keys) {
        EXPECT_TRUE(has_translation(k.key)) << k.table << " " << k.key;
        EXPECT_NE(translate(k.key), k.key) << k.table;
    }
}

// A totem's description names only its row's placeholders and trait
// keywords, uses every placeholder its row fills, and reads with no brace left.
TEST_F(ShippedTexts, TotemDescriptionsFillFromTheirRows) {
    int described = 0;
    for (const ContentDefinition& totem : game_content.totem_definitions) {
        if (!totem.enabled) continue;
        SCOPED_TRACE(totem.key);
        const std::string key = totem.key + "-description";
        std::map<std::string, std::string> values;
        std::set<std::string> filled;
        for (const auto& [name, formatter] : totem.card_placeholders) {
            filled.insert(name);
            formatter(values[name], nullptr);
        }
        std::set<std::string> used;
        for (const std::string& name : placeholder_names(key)) {
            if (game_content.trait_keywords.count(name)) {
                values[name] = translate(name);
                continue;
            }
            used.insert(name);
        }
        EXPECT_EQ(used, filled);
        const std::string text = format_named(translate(key), values);
        EXPECT_EQ(text.find('{'), std::string::npos) << text;
        ++described;
    }
    EXPECT_EQ(described, 34);
}
