// What an effect does and what buying it would change, as lines of coloured
// rich text. The before/after values are not predicted: the purchase is made
// on the live game state, the player and one sample unit per unit type are
// recomputed and read, and the purchase is undone, all inside one call on the
// main thread. Tooltips, card faces, the trial screens and the attribute
// window share these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/attributes.h"
#include "content/content_definition.h"
#include "progression/prestige_tree.h"
#include "render/rich_text.h"

// The contribution a previewed level adds: same operation, upgrade row and
// level index, from an upgrade (on the player or on a unit). Row 201 means no
// highlight and no formula lines.
struct HighlightKey {
    uint32_t row = 201;
    uint32_t level = 0;
    uint32_t operation = 0;
};

inline constexpr uint32_t no_highlight_row = 201;

// One line of an upgrade's description: modifiers that show as one effect
// (the first decides attribute and operation), their value and text, and the
// translated unit kinds they name, joined by ", ".
struct EffectGroup {
    std::vector<const AttributeModifier*> modifiers;
    double value = 0;
    std::string effect_text;
    std::string target_names;
};

// Per effect group: its before/after texts, and its formula texts (left empty
// when the highlight row is 201).
struct DescriptionLines {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::vector<std::string>> formulas;
};

// What the upgrade preview changes: one upgrade row's level (no_prestige_node)
// or one prestige node's bought flag.
struct PreviewChange {
    uint32_t row = 0;
    int32_t node = no_prestige_node;
    uint32_t old_level = 0;
    uint32_t new_level = 0;
};

using PreviewCallback = void (*)(void* user);

// "new description  (old +change)": the new value in orange, the change in
// green when it helps and red when it hurts. Percent kinds show x 100 and "%".
std::string format_stat_change(int32_t attribute, double before, double after, float alpha);

// How an attribute's value is made: (base + adds) * (1 + percents) *
// multipliers + flats, with the highlighted contributions in colour.
std::string format_attribute_formula(const AttributeValue& value, const HighlightKey& key);
// The formula's pieces. A contribution is highlighted when the key names it.
bool contribution_highlighted(const AttributeContribution& c, const HighlightKey& key);
double sum_plain_contributions(const AttributeValue& value, uint32_t operation, const HighlightKey& key);
// " + 3" or " - 3"; the number in `colour` when it is given.
std::string format_formula_term(double value, const Colour* colour);
std::string format_additive_terms(const AttributeValue& value, uint32_t operation, const HighlightKey& key);
std::string format_percent_terms(const AttributeValue& value, const HighlightKey& key);
std::string format_multiplier_group(double value, uint32_t count);
std::string format_multiplier_terms(const AttributeValue& value, const HighlightKey& key);

// One effect: "+25% base damage for orc warrior". `tags` (may be null)
// collects the trait keywords the attribute's description names.
std::string format_effect_line(const AttributeModifier& modifier, double value, float alpha, bool with_target,
                               std::vector<std::string>* tags);
// "<row> upgrade level 3 or <row> unlocks this upgrade" over the unmet entries.
std::string format_prerequisites(const std::vector<UpgradePrerequisite>& prerequisites);

// The unit definitions the preview samples: every enabled enemy type and every
// player type the warband holds a unit card of, by kind, rarity and index.
std::vector<uint32_t> list_preview_unit_types();

// The preview: apply, recompute, read, revert. Afterwards the player's
// attributes are exactly what they were before the call.
DescriptionLines build_description_lines(const std::vector<EffectGroup>& groups, PreviewCallback apply,
                                         void* apply_data, PreviewCallback revert, void* revert_data,
                                         HighlightKey key);
// The before/after lines of a trial's rewards or restrictions, one entry per
// modifier, previewed by marking the trial completed.
std::vector<std::vector<std::string>> describe_effect_list(const std::vector<AttributeModifier>& modifiers,
                                                           void* set_data, void* clear_data);
// The effect groups of `count` levels of a row: all of them summed when
// `cumulative`, else the next one.
std::vector<EffectGroup> group_upgrade_effects(const ContentDefinition& definition, uint32_t count, bool cumulative,
                                               std::vector<std::string>* tags);
// Appends a tooltip's effect paragraphs: per group its effect line, then
// (unless cumulative) its before/after values and, when `advanced`, its
// formulas.
void describe_upgrade_tooltip(const ContentDefinition& definition, uint32_t row, int32_t node, uint32_t count,
                              bool cumulative, std::vector<TextRun>& paragraphs, bool advanced,
                              std::vector<std::string>* tags);

// The two upgrade preview callbacks (user data: a PreviewChange).
void apply_preview_change(void* change);
void revert_preview_change(void* change);
