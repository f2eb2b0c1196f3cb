// Effect lines, formulas and the before/after preview, over the real content
// tables with no language loaded (every text shows its key).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "progression/trials.h"
#include "state/game_state.h"
#include "ui/descriptions/effect_descriptions.h"

namespace {

// The visible text: colour markup dropped.
std::string visible(const std::string& text) {
    // Copies characters one by one and jumps over each span from "{{" through its "}}", so
    // "{{color=X}}3{{/color}}" comes back as "3". Opening and closing tags are treated alike.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "{{") == 0) {
            const size_t end = text.find("}}", i);
            // A "{{" with no closing "}}" ends the copy: the rest of the text is dropped, and an
            // expectation on it fails visibly instead of looping.
            if (end == std::string::npos) break;
            i = end + 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Fields not set here keep their defaults, so tests that need `inverted` or `show_when_zero` set
// them on the result. `values` holds one entry per level; tests that hand the value to the
// formatter directly leave it empty. A target is named either by kind or, with kind 0, by tags.
AttributeModifier modifier(int32_t kind, int32_t operation, std::vector<double> values, int32_t target_kind = 0,
                           uint32_t target_tags = 0) {
    AttributeModifier m;
    m.attribute = kind;
    m.operation = operation;
    m.values = std::move(values);
    m.target_kind = target_kind;
    m.target_tags = target_tags;
    return m;
}

// Index of the upgrade row that preview() overwrites. It must be valid in both
// `upgrade_definitions` and `upgrade_levels`, which are indexed with it unchecked.
constexpr uint32_t test_row = 150;

// Every test works on the global content tables and game state, so the fixture rebuilds both
// around each one. Without that, a row rewritten by one test would leak into the next.
class Descriptions : public testing::Test {
protected:
    // The order matters: the prestige list takes its size from the content tables, so those are
    // built first, and the player's attributes are computed last, from the fresh state.
    void SetUp() override {
        reset_localisation_for_tests();
        init_content_tables();
        game_state = GameState{};
        game_state.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
        recompute_player_attributes();
    }
    // Rebuilding the tables undoes the modifiers that tests wrote into the shared upgrade row.
    void TearDown() override {
        game_state = GameState{};
        init_content_tables();
    }

    // Replaces the warband, so calls do not add up. Repeating a definition gives separate cards,
    // since each gets its own id. Player attributes are not recomputed here.
    void own_units(const std::vector<uint32_t>& definitions) {
        game_state.warband.clear();
        int64_t id = 1;
        for (uint32_t d : definitions) {
            Card card;
            card.id = id;
            card.definition = d;
            // The card received its id before this increment, so the map key and `card.id` agree.
            game_state.warband[id++] = card;
        }
    }

    // The tooltip paragraphs of one level of `modifiers` on the test row,
    // bought `level` times so far; visible texts.
    std::vector<std::string> preview(std::vector<AttributeModifier> modifiers, uint32_t level = 0,
                                     bool advanced = false, bool cumulative = false) {
        ContentDefinition& row = game_content.upgrade_definitions[test_row];
        row.modifiers = std::move(modifiers);
        // The level has to be in place before the recompute, so that levels already bought count
        // in the "from" side. With values {2, 3} and level 1, a base of 10 starts at 12 and goes
        // to 15.
        game_state.upgrade_levels[test_row] = level;
        recompute_player_attributes();
        std::vector<TextRun> paragraphs;
        describe_upgrade_tooltip(row, test_row, -1, level, cumulative, paragraphs, advanced, nullptr);
        std::vector<std::string> texts;
        for (const TextRun& p : paragraphs) texts.push_back(visible(p.text));
        return texts;
    }
};

TEST_F(Descriptions, StatChangesShowNewValueDescriptionAndASignedChangeColouredByDirection) {
    const std::string green = "{{color=74E87E7F}}", red = "{{color=D4666D7F}}";
    struct Case {
        int32_t kind;
        double before, after;
        const char* text;
        const char* tone;  // the change's colour, null when unchanged
    } cases[] = {
        {attribute_damage, 10, 12.5, "12.5 damage  (10 +2.5)", "green"},
        {attribute_damage, 10, 8, "8 damage  (10 -2)", "red"},
        {attribute_critical_chance, 0.05, 0.1, "10% critical-chance  (5% +5%)", "green"},
        {attribute_damage_taken_multiplier, 1, 0.9, "0.9 damage-taken-multiplier  (1 -0.1)", "green"},
        {attribute_damage, 10, 10, "10 damage", nullptr},
    };
    // Green means better for the owner, not larger: damage taken falling from 1 to 0.9 is green,
    // while damage falling from 10 to 8 is red.
    for (const Case& c : cases) {
        const std::string text = format_stat_change(c.kind, c.before, c.after, 0.5f);
        EXPECT_EQ(visible(text), c.text);
        if (!c.tone) continue;
        const std::string& tone = std::string(c.tone) == "green" ? green : red;
        EXPECT_NE(text.find(tone), std::string::npos) << c.text;
    }
}

TEST_F(Descriptions, EffectLinesTakeTheirFormFromTheOperationAndTheAttribute) {
    const std::string orange = "{{color=F3AC67FF}}", red = "{{color=D4666DFF}}";
    // The same +5 damage would be orange without the flag; `inverted` flips which direction counts
    // as good. The empty value list does no harm because the value is passed separately.
    AttributeModifier inverted = modifier(attribute_damage, modifier_flat, {}, unit_kind_orc_warrior);
    inverted.inverted = 1;
    struct Case {
        AttributeModifier m;
        double value;
        bool with_target;
        const char* text;
        const std::string* tone;
    } cases[] = {
        {modifier(attribute_damage, modifier_flat, {}), 5, false, "+5 damage", &orange},
        {modifier(attribute_critical_chance, modifier_add_to_base, {}), 0.05, false, "+5% base critical-chance",
         &orange},
        {modifier(attribute_damage, modifier_percent, {}), -0.25, false, "-25% base damage", &red},
        {modifier(attribute_damage, modifier_multiplier, {}), 1.5, false, "1.5x total damage", &orange},
        {modifier(attribute_upgrade_cost, modifier_percent, {}), -0.1, false, "-10% base upgrade-cost", &orange},
        {inverted, 5, true, "+5 damage for orc-warrior ", &red},
        {modifier(attribute_portal, modifier_flat, {}), 1, false, "unlocks portal", &orange},
        {modifier(attribute_portal, modifier_flat, {}), -1, false, "locks portal", &red},
        {modifier(attribute_unit_cards, modifier_flat, {}), 2, false, "unlocks epic unit-cards", nullptr},
    };
    // The operation picks the wording (base, total or plain), and the attribute decides whether
    // the number is a percentage, an unlock or a rarity. A lower upgrade cost is good, so -10%
    // stays orange.
    for (const Case& c : cases) {
        const std::string text = format_effect_line(c.m, c.value, 1.0f, c.with_target, nullptr);
        EXPECT_EQ(visible(text), c.text);
        if (c.tone) {
            // rfind with position 0 can match at the start alone, so this checks that the line
            // opens with its colour tag.
            EXPECT_EQ(text.rfind(*c.tone, 0), 0u) << c.text;
        }
    }
    // A rarity is shown in its own colour.
    EXPECT_NE(format_effect_line(cases[8].m, 2, 1.0f, false, nullptr).find("{{color=5F80E3FF}}epic"), std::string::npos);
}

TEST_F(Descriptions, FormulaBracketsTheBaseGroupsMultipliersAndColoursTheHighlightedTerms) {
    // A term is highlighted when its source row, level and operation match this key and it comes
    // from a player upgrade. The prestige entry below shares the same numbers and must still stay
    // plain.
    const HighlightKey key{7, 2, modifier_add_to_base};
    AttributeValue value;
    value.base = 10;
    value.contributions = {
        {modifier_add_to_base, 2, source_player_upgrade, 3, 0},
        {modifier_add_to_base, 3, source_player_upgrade, 7, 2},  // the highlighted level
        {modifier_add_to_base, 4, source_player_prestige, 7, 2},  // a prestige node is never highlighted
        {modifier_percent, 0.25, source_trial, 1, 0},
        {modifier_multiplier, 2, source_card_attribute, 0, 0},
        {modifier_multiplier, 2.00001, source_card_attribute, 1, 0},
        {modifier_multiplier, 1.5, source_status_effect, 0, 0},
        {modifier_flat, -1, source_status_effect, 0, 0},
    };
    const std::string formula = format_attribute_formula(value, key);
    // Plain additions merge into one term, 2 + 4 = 6, while the highlighted 3 stands apart. The
    // factors 2 and 2.00001 are close enough to count as equal and become 2^2; 1.5 stays separate.
    // The negative flat term is written as a subtraction.
    EXPECT_EQ(visible(formula), "(10 + 6 + 3) * (1 + 0.25) * 2^2 * 1.5 - 1");
    EXPECT_NE(formula.find("{{color=FFD132FF}}3{{/color}}"), std::string::npos);

    // Nothing to add or multiply: the bare base; a negative repeated factor in brackets.
    AttributeValue bare;
    bare.base = 4;
    EXPECT_EQ(format_attribute_formula(bare, key), "4");
    // The brackets keep the sign inside the power: 4 * (-2)^2 is 16, whereas -2^2 would read as
    // -4.
    bare.contributions = {{modifier_multiplier, -2, 0, 0, 0}, {modifier_multiplier, -2, 0, 0, 0}};
    EXPECT_EQ(format_attribute_formula(bare, key), "4 * (-2)^2");
}

TEST_F(Descriptions, GroupsLeaveOutNeutralEffectsAndMergeAlikeKindsIntoOneLine) {
    AttributeModifier hidden_zero = modifier(attribute_damage, modifier_flat, {0}, unit_kind_shaman);
    hidden_zero.show_when_zero = 0;
    AttributeModifier shown_zero = modifier(attribute_health, modifier_flat, {0}, unit_kind_shaman);
    ContentDefinition row;
    row.modifiers = {
        modifier(attribute_damage, modifier_percent, {0.5}, unit_kind_orc_warrior),
        modifier(attribute_damage, modifier_multiplier, {1}, unit_kind_orc_warrior),
        hidden_zero,
        shown_zero,
        modifier(attribute_damage, modifier_percent, {0.5}, unit_kind_archer),
        modifier(attribute_damage, modifier_percent, {0.25}, unit_kind_knight),
        modifier(attribute_damage, modifier_percent, {0.5}, 0, unit_tag_player_side),
    };
    // Of seven modifiers, the multiplier of 1 and the hidden zero drop out. The orc-warrior and
    // archer entries share attribute, operation and value, so they merge, leaving four groups in
    // order of first appearance.
    const std::vector<EffectGroup> groups = group_upgrade_effects(row, 0, false, nullptr);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].modifiers.size(), 2u);
    EXPECT_EQ(groups[0].target_names, "orc-warrior, archer");
    EXPECT_EQ(visible(groups[0].effect_text), "+50% base damage");
    // Groups point into `row.modifiers` rather than copying it, so the row must outlive them and
    // its list must not be resized meanwhile.
    EXPECT_EQ(groups[1].modifiers[0], &row.modifiers[3]);
    EXPECT_EQ(groups[2].target_names, "knight");
    // A target chosen by tags is written into the effect text itself, trailing space included.
    EXPECT_EQ(visible(groups[3].effect_text), "+50% base damage for all-your-units ");

    // Cumulative: sums and products over the bought levels.
    ContentDefinition levels;
    levels.modifiers = {modifier(attribute_damage, modifier_flat, {1, 2, 3}),
                        modifier(attribute_damage, modifier_multiplier, {2, 1.5})};
    // Three levels are bought but the multiplier lists two values, so its last one repeats: 2 *
    // 1.5 * 1.5 = 4.5. The flat values simply add up, 1 + 2 + 3 = 6.
    const std::vector<EffectGroup> bought = group_upgrade_effects(levels, 3, true, nullptr);
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought[0].value, 6);
    EXPECT_EQ(bought[1].value, 4.5);
    // Not cumulative: the next level's value; an unlock already held says nothing.
    EXPECT_EQ(group_upgrade_effects(levels, 1, false, nullptr)[0].value, 2);
    ContentDefinition unlock;
    unlock.modifiers = {modifier(attribute_portal, modifier_flat, {1})};
    EXPECT_EQ(group_upgrade_effects(unlock, 0, false, nullptr).size(), 1u);
    // With level 1 bought the portal is already held, so the repeated value would change nothing
    // and the group is left out.
    EXPECT_TRUE(group_upgrade_effects(unlock, 1, false, nullptr).empty());
}

TEST_F(Descriptions, PreviewNamesVariantsByArtWhenTheyDifferAndKindsOnceWhenAlike) {
    struct Case {
        const char* name;
        std::vector<uint32_t> owned;
        std::vector<AttributeModifier> modifiers;
        std::vector<std::string> expected;
    };
    // Definitions 0, 1 and 2 are orc-warrior variants with 10, 20 and 20 damage, so the last two
    // share a line in the first case. Shown damage is rounded: the shaman's 35 * 1.5 = 52.5 reads
    // as 53.
    const std::vector<Case> cases = {
        {"variants differ",
         {0, 1, 2},
         {modifier(attribute_damage, modifier_percent, {0.5}, unit_kind_orc_warrior)},
         {"+50% base damage for orc-warrior", "orc-warrior-common: from 10 to 15",
          "orc-warrior-rare, orc-warrior-epic: from 20 to 30"}},
        {"variants alike",
         {1, 2, 4},
         {modifier(attribute_damage, modifier_percent, {0.5}, unit_kind_orc_warrior),
          modifier(attribute_damage, modifier_percent, {0.5}, unit_kind_shaman)},
         {"+50% base damage for orc-warrior, shaman", "orc-warrior: from 20 to 30", "shaman: from 35 to 53"}},
        {"one kind needs no name",
         {1, 2},
         {modifier(attribute_damage, modifier_flat, {5}, unit_kind_orc_warrior)},
         {"+5 damage for orc-warrior", "from 20 to 25"}},
        {"a kind nobody owns shows nothing to compare",
         {},
         {modifier(attribute_damage, modifier_flat, {5}, unit_kind_orc_warrior)},
         {"+5 damage for orc-warrior"}},
        {"percent kinds: a percent change is a plain number, a flat one a percentage",
         {3},
         {modifier(attribute_critical_chance, modifier_percent, {1}, unit_kind_orc_warrior),
          modifier(attribute_knockback_chance, modifier_flat, {0.1}, unit_kind_orc_warrior)},
         {"+100% base critical-chance for orc-warrior", "from 0.25 to 0.5",
          "+10% knockback-chance for orc-warrior", "from 40% to 50%"}},
        {"the player's own value",
         {},
         {modifier(attribute_gold_gain, modifier_add_to_base, {0.2}, unit_kind_player)},
         {"+20% base gold-gain", "from 100% to 120%"}},
    };
    for (const Case& c : cases) {
        // Both helpers overwrite what the previous case left, the warband here and the row with
        // its level in preview(), so cases do not depend on their order.
        own_units(c.owned);
        EXPECT_EQ(preview(c.modifiers), c.expected) << c.name;
    }
}

TEST_F(Descriptions, FormulaLinesOnlyInAdvancedModeAndNoPreviewForAMaxedRow) {
    own_units({0});
    const std::vector<AttributeModifier> mods = {modifier(attribute_damage, modifier_flat, {2, 3}, unit_kind_orc_warrior)};
    EXPECT_EQ(preview(mods, 1, false), (std::vector<std::string>{"+3 damage for orc-warrior", "from 12 to 15"}));
    // Advanced mode appends the formula below the comparison: base 10, the 2 already bought and
    // the 3 on offer.
    EXPECT_EQ(preview(mods, 1, true),
              (std::vector<std::string>{"+3 damage for orc-warrior", "from 12 to 15", "10 + 2 + 3"}));
    // Maxed: the summed effect only.
    const uint32_t seed = game_rng_state;
    EXPECT_EQ(preview(mods, 2, true, true), (std::vector<std::string>{"+5 damage for orc-warrior"}));
    // Describing a row must not draw from the game's generator, or reading a tooltip would change
    // later random outcomes.
    EXPECT_EQ(game_rng_state, seed);
}

TEST_F(Descriptions, APreviewLeavesLevelsNodesPlayerAndGeneratorAsTheyWere) {
    own_units({0, 4});
    game_state.upgrade_levels[test_row] = 2;
    game_state.prestige_purchases[3].bought = 0;
    // Stale on purpose: the preview must hand back what it found, not a recompute.
    game_state.player_attributes[attribute_gold_gain].value = 123;
    const std::vector<uint32_t> levels = game_state.upgrade_levels;
    const AttributeTable player = game_state.player_attributes;
    // The two generators are held to opposite rules below: the game's must stand still, while the
    // presentation one must have moved, which shows that sampling really drew from it.
    const uint32_t seed = game_rng_state, presentation = presentation_rng_state;

    game_content.upgrade_definitions[test_row].modifiers = {
        modifier(attribute_gold_gain, modifier_flat, {0.1}, unit_kind_player),
        modifier(attribute_health, modifier_flat, {5}, 0, unit_tag_enemy)};  // the wizard boss is sampled too
    std::vector<TextRun> paragraphs;
    // Called directly because preview() recomputes the player's attributes first, which would wipe
    // the stale 123 this test relies on.
    describe_upgrade_tooltip(game_content.upgrade_definitions[test_row], test_row, -1, 2, false, paragraphs, true,
                             nullptr);
    const uint32_t node = 3;
    // Changes the node from 0 to 1 bought. Apply and revert must come as a pair on the same
    // object, as the state stays altered in between.
    PreviewChange node_change{game_content.prestige_tree_nodes[node].upgrade_row, int32_t(node), 0, 1};
    apply_preview_change(&node_change);
    EXPECT_EQ(game_state.prestige_purchases[node].bought, 1u);
    revert_preview_change(&node_change);

    // Two modifiers give two effect lines, so a third paragraph proves that a comparison was made
    // and the checks below are not passing on idle code.
    EXPECT_GT(paragraphs.size(), 2u);
    EXPECT_EQ(game_state.upgrade_levels, levels);
    EXPECT_EQ(game_state.prestige_purchases[node].bought, 0u);
    EXPECT_EQ(game_rng_state, seed);
    EXPECT_NE(presentation_rng_state, presentation);
    // Comparing the number of contributions as well catches a restore that puts the value back but
    // leaves an extra term behind.
    for (int32_t k = 0; k < attribute_kind_count; ++k) {
        EXPECT_EQ(game_state.player_attributes[k].value, player[k].value) << k;
        EXPECT_EQ(game_state.player_attributes[k].contributions.size(), player[k].contributions.size()) << k;
    }
}

TEST_F(Descriptions, TrialRewardsArePreviewedByMarkingTheTrialCompletedForTheCall) {
    own_units({0});
    // The callbacks read the data as the trial it is.
    TrialId trial = trial_artillery_master;
    const std::vector<AttributeModifier>& rewards = game_content.trial_definitions[trial].rewards;
    ASSERT_EQ(rewards.size(), 1u);  // x1.05 damage for all the player's units
    // The outer list has one entry per reward and the inner one holds its preview lines. Here 10 *
    // 1.05 = 10.5, shown as 11.
    const std::vector<std::vector<std::string>> lines = describe_effect_list(rewards, &trial, &trial);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(visible(lines[0][0]), "from 10 to 11");
    EXPECT_FALSE(game_state.trial_marks[0]);
}

TEST_F(Descriptions, PrerequisitesListTheUnmetRowsJoinedByOr) {
    const auto& rows = game_content.upgrade_definitions;
    // Row 5 now meets its required level of 1, so it must vanish from the text. Row 3 needs a
    // single level and shows just its name, while row 7 needs 4 and states the level.
    game_state.upgrade_levels[5] = 1;
    const std::vector<UpgradePrerequisite> list = {{3, 1}, {5, 1}, {7, 4}};
    EXPECT_EQ(format_prerequisites(list),
              rows[3].key + " or " + rows[7].key + " upgrade-level 4 unlocks-this-upgrade");
}

TEST_F(Descriptions, PreviewSamplesEveryEnemyTypeButOnlyOwnedPlayerTypesInKindOrder) {
    // Owned out of order on purpose, so that the order checks below cannot pass by keeping the
    // warband's order.
    own_units({3, 0, 4});
    const std::vector<uint32_t> types = list_preview_unit_types();
    auto has = [&](uint32_t d) { return std::find(types.begin(), types.end(), d) != types.end(); };
    EXPECT_TRUE(has(0) && has(3) && has(4));
    EXPECT_FALSE(has(1) || has(2) || has(12) || has(37));
    EXPECT_TRUE(has(14));  // an archer: an enemy type
    // Sorted by kind, then rarity, then definition index. The comparison is strict, so a type
    // listed twice would fail as well.
    for (size_t i = 1; i < types.size(); ++i) {
        const UnitDefinition &a = game_content.unit_definitions[types[i - 1]], &b = game_content.unit_definitions[types[i]];
        EXPECT_TRUE(a.kind < b.kind || (a.kind == b.kind && (a.rarity < b.rarity ||
                                                             (a.rarity == b.rarity && types[i - 1] < types[i]))));
    }
    EXPECT_EQ(types[0], 0u);
    // Definition 3 follows 0 directly because the unowned 1 and 2 are skipped.
    EXPECT_EQ(types[1], 3u);
}

}  // namespace
