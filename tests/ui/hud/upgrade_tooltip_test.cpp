// The upgrade tooltip's paragraphs and placement, the keyword box's
// placement and paragraphs, and the power cost of a unit, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "progression/prestige_tree.h"
#include "state/game_state.h"
#include "ui/input/game_input.h"
#include "ui/hud/upgrade_tooltip.h"

namespace {

// Copies the paragraph texts in drawing order, for checks that must look inside each one;
// tooltip_has below compares whole paragraphs only.
std::vector<std::string> tooltip_texts(const UpgradeTooltipText& t) {
    std::vector<std::string> texts;
    for (const TextRun& p : t.block.paragraphs) texts.push_back(p.text);
    return texts;
}

// Matches a whole paragraph, not a part of one. The fixture resets the localisation and the tests
// then expect untranslated keys to come out as themselves, which is why a plain key such as
// "maxed" can be looked for here.
bool tooltip_has(const UpgradeTooltipText& t, const std::string& text) {
    for (const TextRun& p : t.block.paragraphs)
        if (p.text == text) return true;
    return false;
}

// The first enabled row whose definition passes `test`.
template <typename Test>
uint32_t find_row(Test test) {
    // Rows without a key are skipped, because the tests build titles and description keys from it.
    // When nothing matches, the failure is recorded but the test runs on with row 0, so later
    // failures in the same test may only follow from this one.
    for (uint32_t r = 0; r < game_content.upgrade_definitions.size(); ++r) {
        const ContentDefinition& d = game_content.upgrade_definitions[r];
        if (d.enabled && !d.key.empty() && test(d)) return r;
    }
    ADD_FAILURE() << "no such row";
    return 0;
}

// Runs the tooltip code on the global state and content tables without a window. Tests edit those
// globals freely, so both ends of a test put them back.
class UpgradeTooltip : public testing::Test {
protected:
    void SetUp() override {
        // The order matters: the purchases are sized from the prestige nodes, so the tables must
        // be loaded first, and assigning a fresh GameState after the resize would throw the sizing
        // away. The attributes are recomputed last, from the finished state.
        reset_localisation_for_tests();
        init_content_tables();
        game_state = GameState{};
        game_state.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
        recompute_player_attributes();
        // Half extents of the view: x runs from -480 to 480 and y from -270 to 270. The placement
        // tests derive their expected numbers from these.
        virtual_half_width = 480;
        virtual_half_height = 270;
        // Either switch alone adds formula lines, so both start off to give a plain paragraph
        // count.
        settings_options.advanced_info_tooltips_always = 0;
        alt_key_held = false;
    }
    void TearDown() override {
        // Reloading the tables undoes edits such as a trial ban or a totem's cost factor, and the
        // localisation reset drops the descriptions that tests write into the language table.
        game_state = GameState{};
        init_content_tables();
        reset_localisation_for_tests();
        alt_key_held = false;
    }
    // Refilled many times within a test, so each fill has to replace the earlier paragraphs rather
    // than add to them.
    UpgradeTooltipText text;
};

TEST_F(UpgradeTooltip, TheTitleShowsTheLevelOnlyWhereTheRowHasLevelsToCount) {
    const uint32_t unlimited = find_row([](const ContentDefinition& d) { return d.max_level == 0; });
    const uint32_t single = find_row([](const ContentDefinition& d) { return d.max_level == 1; });
    const uint32_t several = find_row([](const ContentDefinition& d) { return d.max_level >= 2; });
    const auto& rows = game_content.upgrade_definitions;
    struct Case {
        uint32_t row;
        // -1 asks for an ordinary upgrade row; 0 and up is an index into the prestige tree nodes.
        int32_t node;
        std::string title;
    } cases[] = {
        {unlimited, -1, rows[unlimited].key + " 3"},
        {single, -1, rows[single].key},
        {several, -1, rows[several].key + " 3/" + std::to_string(rows[several].max_level)},
        {several, 0, rows[several].key},  // a prestige node has no level to count
    };
    for (const Case& c : cases) {
        fill_upgrade_tooltip_text(text, c.row, c.node, 3, false, false);
        ASSERT_FALSE(text.block.paragraphs.empty());
        EXPECT_EQ(text.block.paragraphs[0].text, c.title);
    }
}

TEST_F(UpgradeTooltip, PricesShowPerCurrencyUnlessZeroAndAMaxedRowShowsNeitherPriceNorPreview) {
    // The list is tested for being empty before its first price is read. A modifier is required
    // too, so that the maxed tooltip further down has an effect to show.
    const uint32_t gold_row = find_row([](const ContentDefinition& d) {
        return !d.gold_costs.empty() && d.gold_costs[0] > 0 && (d.blight_costs.empty() || d.blight_costs[0] == 0) &&
               !d.modifiers.empty();
    });
    const uint32_t blight_row = find_row([](const ContentDefinition& d) {
        return !d.blight_costs.empty() && d.blight_costs[0] > 0 && (d.gold_costs.empty() || d.gold_costs[0] == 0);
    });
    fill_upgrade_tooltip_text(text, gold_row, -1, 0, false, true);
    // Each price is reported as the index of its paragraph, with -1 for a currency that is not
    // shown.
    EXPECT_GE(text.gold_paragraph, 0);
    EXPECT_EQ(text.blight_paragraph, -1);
    EXPECT_TRUE(tooltip_has(text, "muted"));
    EXPECT_FALSE(tooltip_has(text, "maxed"));

    fill_upgrade_tooltip_text(text, blight_row, -1, 0, false, false);
    EXPECT_EQ(text.gold_paragraph, -1);
    ASSERT_GE(text.blight_paragraph, 0);
    EXPECT_NE(text.block.paragraphs[size_t(text.blight_paragraph)].text.find("   "), std::string::npos);

    // Maxed (and muted): "maxed" instead of the mute note and the prices, and
    // only the summed effect, so no "from ... to ..." line.
    game_state.upgrade_levels[gold_row] = 2;
    // The fifth argument says maxed and the sixth muted. The test passes maxed itself, so level 2
    // need not be this row's real maximum.
    fill_upgrade_tooltip_text(text, gold_row, -1, 2, true, true);
    EXPECT_TRUE(tooltip_has(text, "maxed"));
    EXPECT_FALSE(tooltip_has(text, "muted"));
    EXPECT_EQ(text.gold_paragraph, -1);
    EXPECT_EQ(text.blight_paragraph, -1);
    for (const std::string& t : tooltip_texts(text)) EXPECT_EQ(t.find("from "), std::string::npos) << t;

    // A prestige node costs blight only.
    fill_upgrade_tooltip_text(text, game_content.prestige_tree_nodes[0].upgrade_row, 0, 0, false, false);
    EXPECT_EQ(text.gold_paragraph, -1);
    EXPECT_GE(text.blight_paragraph, 0);
}

TEST_F(UpgradeTooltip, TheRequirementIsTheTrialBanFirstThenTheUnmetPrerequisites) {
    const uint32_t banned = find_row([](const ContentDefinition& d) { return !d.prerequisites.empty(); });
    game_content.upgrade_definitions[banned].excluded_in_trials = 1;
    const std::string prerequisites_text = translate("unlocks-this-upgrade");
    // Reads the paragraph at the time of the call, so it has to be called again after every fill.
    auto last = [&] { return text.block.paragraphs.back().text; };

    fill_upgrade_tooltip_text(text, banned, -1, 0, false, false);
    EXPECT_NE(last().find(prerequisites_text), std::string::npos);
    game_state.session_mode = SessionMode::trial;
    fill_upgrade_tooltip_text(text, banned, -1, 0, false, false);
    // The prerequisites are still unmet here, so this shows that the ban takes their place.
    EXPECT_EQ(last(), "unavailable-in-trials");
    game_state.session_mode = SessionMode::normal;
    // Raises each prerequisite to exactly the level it asks for, which must be enough.
    for (const UpgradePrerequisite& p : game_content.upgrade_definitions[banned].prerequisites)
        game_state.upgrade_levels[size_t(p.upgrade_row)] = uint32_t(p.level);
    fill_upgrade_tooltip_text(text, banned, -1, 0, false, false);
    EXPECT_EQ(last(), "");  // the spacer ends the tooltip
}

TEST_F(UpgradeTooltip, TheDescriptionFillsItsPlaceholdersAndHandsItsKeywordsToTheBox) {
    const uint32_t row = find_row([](const ContentDefinition& d) { return d.description_placeholders.count("value"); });
    const std::string key = game_content.upgrade_definitions[row].key + "-description";
    // A fixed text keeps the test independent of the real description. {value} is one of the row's
    // placeholders and becomes its value, while {fighter} is not and is treated as a keyword.
    active_language_table[key] = "Gives {value} to every {fighter}.";
    active_language_table["fighter"] = "Fighter";
    fill_upgrade_tooltip_text(text, row, -1, 0, false, false);
    EXPECT_TRUE(text.has_description);
    bool found = false;
    for (const std::string& t : tooltip_texts(text)) {
        // True only for a paragraph that begins with "Gives ", which singles out the description.
        if (t.rfind("Gives ", 0) != 0) continue;
        found = true;
        EXPECT_EQ(t.find("{value}"), std::string::npos) << t;
        // The translated name stands right before the closing colour mark, so the keyword is
        // coloured.
        EXPECT_NE(t.find("Fighter{{/color}}"), std::string::npos) << t;
    }
    EXPECT_TRUE(found);
    // The tag is the key as written between the braces, not the translated "Fighter".
    EXPECT_NE(std::find(text.tags.begin(), text.tags.end(), "fighter"), text.tags.end());
}

TEST_F(UpgradeTooltip, AltOrTheSettingAddsFormulaLines) {
    // An unlimited row always has a next level, and its first modifier acts on the player.
    const uint32_t row = find_row([](const ContentDefinition& d) {
        return d.vendor == vendor_high_shaman && d.max_level == 0 && !d.modifiers.empty() && d.modifiers[0].target_kind == unit_kind_player;
    });
    auto paragraph_count = [&] {
        fill_upgrade_tooltip_text(text, row, -1, 0, false, false);
        return text.block.paragraphs.size();
    };
    const size_t plain = paragraph_count();
    alt_key_held = true;
    EXPECT_GT(paragraph_count(), plain);
    alt_key_held = false;
    EXPECT_EQ(paragraph_count(), plain);
    settings_options.advanced_info_tooltips_always = 1;
    EXPECT_GT(paragraph_count(), plain);
    settings_options.advanced_info_tooltips_always = 0;

    // Both Alt keys arrive as code 18; losing focus lets go.
    game_key_event(18, true, -1, -1);
    EXPECT_TRUE(alt_key_held);
    game_key_event(18, false, -1, -1);
    EXPECT_FALSE(alt_key_held);
    // Pressed again so that the release below has a held key to let go of.
    game_key_event(18, true, -1, -1);
    release_held_game_input();
    EXPECT_FALSE(alt_key_held);
}

// The origin is the corner of the text, and the box reaches 20 units beyond it; with the 2-unit
// gap that makes 22. At the right edge x is 480 - 22 - 220 = 238, so the box ends at 238 + 220 +
// 20 = 478.
TEST_F(UpgradeTooltip, TheBoxStaysTwoUnitsInsideEveryEdge) {
    const float w = 220, h = 100;
    struct Case {
        Vec3 anchor;
        float x, y;
    } cases[] = {
        {{0, -145, 11}, -130, -145},               // room everywhere: centred on the anchor
        {{-470, -268, 11}, -480 + 22, -270 + 22},  // left and bottom edges
        {{470, 260, 11}, 480 - 22 - w, 270 - 22 - h},
    };
    for (const Case& c : cases) {
        const Vec2 at = upgrade_tooltip_origin(c.anchor, w, h);
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
    }
    // Too tall for the view: the bottom edge wins.
    EXPECT_FLOAT_EQ(upgrade_tooltip_origin({0, 100, 11}, w, 600).y, -270 + 22);
}

// The right side starts at the main box's far edge, -100 + 260 = 160, and the top stands 8 above
// the main box's top: -12 + 60 = 48 against 40. From x 200 the right side would end at 200 + 260 +
// 150 = 610, past 480, so the box goes left.
TEST_F(UpgradeTooltip, TheKeywordBoxGoesRightOfTheMainBoxOrLeftWhenThatLeavesTheView) {
    const Vec2 box{150, 60};
    const Vec2 right = keyword_box_corner({-100, -100, 11}, {260, 140}, box, 8);
    EXPECT_FLOAT_EQ(right.x, 160);
    EXPECT_FLOAT_EQ(right.y, -100 + 140 - 60 + 8);
    const Vec2 left = keyword_box_corner({200, -100, 11}, {260, 140}, box, 8);
    EXPECT_FLOAT_EQ(left.x, 200 - 150);
    // Too high on the right: left, and pulled down into the view.
    const Vec2 high = keyword_box_corner({-300, 150, 11}, {260, 140}, box, 8);
    // There is width enough on the right, up to x 110, but the top would reach 150 + 140 + 8 =
    // 298, above 270. Leaving the view upwards therefore also sends the box left.
    EXPECT_FLOAT_EQ(high.x, -300 - 150);
    EXPECT_FLOAT_EQ(high.y, 270 - 8 - 60);
}

TEST_F(UpgradeTooltip, KeywordParagraphsComeOncePerKnownKeyword) {
    std::vector<TextRun> paragraphs;
    EXPECT_FALSE(add_keyword_paragraphs({"not-a-keyword"}, paragraphs));
    EXPECT_TRUE(paragraphs.empty());
    // Two known keywords give two paragraphs each, a bold one and an italic one, in order of first
    // appearance; the repeat and the unknown word add nothing.
    EXPECT_TRUE(add_keyword_paragraphs({"rupture", "not-a-keyword", "rupture", "fighter"}, paragraphs));
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_NE(paragraphs[0].text.find("rupture"), std::string::npos);
    EXPECT_EQ(paragraphs[0].slot, font_slot_bold);
    EXPECT_EQ(paragraphs[1].slot, font_slot_italic);
    EXPECT_NE(paragraphs[2].text.find("fighter"), std::string::npos);
}

// A unit's 3.9 is cut to 3. A totem's value is multiplied by the factor of its variant's
// definition and then rounded: 3 * 1.5 = 4.5 gives 5.
TEST_F(UpgradeTooltip, PowerCostTruncatesForUnitsAndScalesTotemsByTheirFactor) {
    Unit unit;
    unit.attributes[attribute_power_cost].value = 3.9;
    EXPECT_EQ(unit_power_cost(unit), 3);
    unit.kind = UnitOrTotem::totem;
    unit.variant = 0;
    game_content.totem_definitions[0].power_cost = 1.5f;
    unit.attributes[attribute_power_cost].value = 3;
    EXPECT_EQ(unit_power_cost(unit), 5);  // 4.5 rounds away from zero
    // The attribute still holds 3, so the zero comes from the kind alone.
    unit.kind = UnitOrTotem(2);  // neither
    EXPECT_EQ(unit_power_cost(unit), 0);
}

}  // namespace
