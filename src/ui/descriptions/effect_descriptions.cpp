/*
 * Turns attribute modifiers into tooltip text: what an effect does, what it would change, and the
 * formula behind the result. An upgrade's modifiers are first grouped into effect lines; the
 * preview then applies the change to the shared game state, recomputes the player and a set of
 * bodiless sample units, and compares them with values read beforehand. Equal results are gathered
 * into one line with the names of the units they hold for. The change is reverted and the player's
 * table put back before the preview returns, so apply and revert must be given matching data.
 */
#include "ui/descriptions/effect_descriptions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "progression/trials.h"
#include "state/game_state.h"

namespace {

std::string value_orange(std::string_view text, float alpha) { return color_markup(text, rgb(243, 172, 103, alpha)); }
std::string good_green(std::string_view text, float alpha) { return color_markup(text, rgb(116, 232, 126, alpha)); }
std::string bad_red(std::string_view text, float alpha) { return color_markup(text, rgb(212, 102, 109, alpha)); }
std::string white(std::string_view text, float alpha) { return color_markup(text, rgb(255, 255, 255, alpha)); }

const Colour prefix_yellow = rgb(255, 209, 50);
const Colour highlight_orange_red = rgb(255, 81, 0);

// The before/after pair of a preview line keeps fixed colours.
constexpr const char* before_grey = "{{color=637E82FF}}";
constexpr const char* after_blue = "{{color=29B1CCFF}}";

// A kind outside the table yields a shared default entry, so callers can read its flags without
// checking the range first.
const AttributeInfo& info_of(int32_t kind) {
    static const AttributeInfo none{};
    return kind >= 0 && kind < attribute_kind_count ? game_content.attribute_info_table[size_t(kind)] : none;
}

std::string fmt2(double v) { return format_number_short(v, 2); }
std::string fmt3(double v) { return format_number_short(v, 3); }

std::string from_to(const std::string& before, const std::string& after) {
    return translate("from") + " " + before_grey + before + "{{/color}} " + translate("to") + " " + after_blue + after +
           "{{/color}}";
}

double attribute_of(const AttributeTable& table, int32_t kind) {
    return kind >= 0 && kind < attribute_kind_count ? table[size_t(kind)].value : 0.0;
}

// The separator depends on the text built so far, not on the index, so empty parts at the front
// leave no separator behind.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

const UnitDefinition& definition_of(uint32_t index) { return game_content.unit_definitions[index]; }

// Tells whether a modifier may share its effect line with others that differ only in target kind.
// It needs a real unit kind as target; tag filters, on/off switches, rarity unlocks and attributes
// with their own wording each keep a separate line.
bool mergeable(const AttributeModifier& m) {
    const AttributeInfo& info = info_of(m.attribute);
    return m.target_kind > unit_kind_player && m.target_tags == 0 && !info.on_off && !info.rarity_unlock && !info.alternate_description;
}

// The before/after read of one group over the sample units.
struct Bucket {
    // The pair is compared exactly, so only samples with identical doubles share a bucket.
    double before = 0, after = 0;
    std::vector<uint32_t> types;  // indexes into the sample list
};
// Kept apart from the value buckets because units with the same before and after can still reach
// them by different formulas.
struct FormulaBucket {
    std::string formula;
    std::vector<uint32_t> types;
};

}  // namespace

// The difference is worked out on the raw values and scaled only when shown, so a percent
// attribute going from 0.2 to 0.25 reads 25% with (20% +5%).
std::string format_stat_change(int32_t attribute, double before, double after, float alpha) {
    const bool percent = info_of(attribute).percent != 0;
    auto shown = [&](double v) { return percent ? fmt2(v * 100) + "%" : fmt2(v); };
    std::string text = value_orange(shown(after), alpha) + " " + describe_attribute(attribute, false, nullptr);
    const double change = after - before;
    if (change != 0) {
        const std::string signed_change = (change >= 0 ? "+" : "") + shown(change);
        const bool good = effect_change_is_good(change, info_of(attribute).lower_is_better != 0, false);
        text += " " + white(" (", alpha) + value_orange(shown(before), alpha) + " " +
                (good ? good_green(signed_change, alpha) : bad_red(signed_change, alpha)) + white(")", alpha);
    }
    return text;
}

// --- Formula -----------------------------------------------------------------

bool contribution_highlighted(const AttributeContribution& c, const HighlightKey& key) {
    // The row index alone is not enough: other sources may use the same number for something else,
    // so the source must also be a player or unit upgrade.
    return c.operation == key.operation && c.source_index == key.row && c.source_level == key.level &&
           (c.source == source_player_upgrade || c.source == source_unit_upgrade);
}

// Highlighted contributions are left out because the callers print each of them as its own
// coloured term; adding them here would count them twice.
double sum_plain_contributions(const AttributeValue& value, uint32_t operation, const HighlightKey& key) {
    double sum = 0;
    for (const AttributeContribution& c : value.contributions)
        if (c.operation == operation && !contribution_highlighted(c, key)) sum += c.value;
    return sum;
}

// The sign becomes the operator and the number is printed without it, so -0.25 gives " - 0.25"
// rather than " + -0.25".
std::string format_formula_term(double value, const Colour* colour) {
    const std::string number = fmt3(std::fabs(value));
    return (value >= 0 ? " + " : " - ") + (colour ? color_markup(number, *colour) : number);
}

namespace {

// Looks for presence, not for a sum, so a highlighted contribution of zero still gets its term and
// its brackets.
bool has_highlighted(const AttributeValue& value, uint32_t operation, const HighlightKey& key) {
    for (const AttributeContribution& c : value.contributions)
        if (c.operation == operation && contribution_highlighted(c, key)) return true;
    return false;
}

}  // namespace

// All plain contributions collapse into one term, dropped if they cancel out, and highlighted ones
// follow singly. Plain 5 and -2 with a highlighted 3 give " + 3 + 3", the last number coloured.
std::string format_additive_terms(const AttributeValue& value, uint32_t operation, const HighlightKey& key) {
    std::string out;
    const double plain = sum_plain_contributions(value, operation, key);
    if (plain != 0) out += format_formula_term(plain, nullptr);
    const Colour& colour = operation == modifier_add_to_base ? prefix_yellow : highlight_orange_red;
    for (const AttributeContribution& c : value.contributions)
        if (c.operation == operation && contribution_highlighted(c, key)) out += format_formula_term(c.value, &colour);
    return out;
}

// Percents add up inside one factor instead of multiplying each other: plain 0.1 and 0.15 with a
// highlighted 0.2 give " * (1 + 0.25 + 0.2)". The factor is omitted when the plain ones sum to
// zero and none is highlighted.
std::string format_percent_terms(const AttributeValue& value, const HighlightKey& key) {
    const double plain = sum_plain_contributions(value, modifier_percent, key);
    if (plain == 0 && !has_highlighted(value, modifier_percent, key)) return "";
    // Percents stay fractions here (0.25, not 25%): the formula multiplies by them.
    std::string out = " * (1";
    if (plain != 0) out += format_formula_term(plain, nullptr);
    for (const AttributeContribution& c : value.contributions)
        if (c.operation == modifier_percent && contribution_highlighted(c, key))
            out += format_formula_term(c.value, &prefix_yellow);
    return out + ")";
}

// A repeated negative value needs brackets so that the power covers its sign: -2 three times is "
// * (-2)^3", but once it is just " * -2".
std::string format_multiplier_group(double value, uint32_t count) {
    if (count <= 1) return " * " + fmt3(value);
    const std::string number = value < 0 ? "(" + fmt3(value) + ")" : fmt3(value);
    return " * " + number + "^" + std::to_string(count);
}

// Repeated plain multipliers are written as powers: 1.2, 1.5 and 1.2 give " * 1.2^2 * 1.5". The
// highlighted ones stay out of the groups and come last, so the upgrade's own factor remains
// visible even when it equals another.
std::string format_multiplier_terms(const AttributeValue& value, const HighlightKey& key) {
    std::vector<std::pair<double, uint32_t>> groups;  // value, count, in order of first appearance
    for (const AttributeContribution& c : value.contributions) {
        if (c.operation != modifier_multiplier || contribution_highlighted(c, key)) continue;
        // The tolerance joins values that differ only by rounding; the first one found stands for
        // the whole group.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return std::fabs(g.first - c.value) < 1e-4; });
        if (same != groups.end()) ++same->second;
        else groups.emplace_back(c.value, 1u);
    }
    std::string out;
    for (const auto& [v, count] : groups) out += format_multiplier_group(v, count);
    for (const AttributeContribution& c : value.contributions)
        if (c.operation == modifier_multiplier && contribution_highlighted(c, key))
            out += (c.value >= 0 ? " * " : " * -") + color_markup(fmt3(std::fabs(c.value)), highlight_orange_red);
    return out;
}

// Terms follow the order base, base additions, percents, multipliers, flat additions. Base 10 with
// 2 added, 0.5 percent, a multiplier of 1.1 and 3 flat reads "(10 + 2) * (1 + 0.5) * 1.1 + 3".
std::string format_attribute_formula(const AttributeValue& value, const HighlightKey& key) {
    bool any_multiplier = false;
    for (const AttributeContribution& c : value.contributions) any_multiplier |= c.operation == modifier_multiplier;
    // These tests mirror when the term functions return text. They must stay in step with them, or
    // brackets would appear around a lone base or be missing before a factor.
    const bool has_adds = sum_plain_contributions(value, modifier_add_to_base, key) != 0 ||
                          has_highlighted(value, modifier_add_to_base, key);
    const bool has_factors = sum_plain_contributions(value, modifier_percent, key) != 0 ||
                             has_highlighted(value, modifier_percent, key) || any_multiplier;
    // Brackets are needed only if something is both added to the base and then multiplied; flat
    // additions come after the factors and need none.
    const bool bracket = has_adds && has_factors;
    std::string out = bracket ? "(" : "";
    out += fmt3(value.base) + format_additive_terms(value, modifier_add_to_base, key);
    if (bracket) out += ")";
    return out + format_percent_terms(value, key) + format_multiplier_terms(value, key) +
           format_additive_terms(value, modifier_flat, key);
}

// --- Effect lines ---------------------------------------------------------------

std::string format_effect_line(const AttributeModifier& modifier, double value, float alpha, bool with_target,
                               std::vector<std::string>* tags) {
    const int32_t kind = modifier.attribute;
    const AttributeInfo& info = info_of(kind);
    // Such a description is the whole line, so neither value, sign nor target is added to it.
    if (info.alternate_description) return describe_attribute(kind, true, tags);
    const bool good = effect_change_is_good(value, info.lower_is_better != 0, modifier.inverted != 0);

    std::string prefix, sign, suffix;
    double shown = value;
    int decimals = 0;
    const bool plus = value >= 0;
    // The operation picks the wording. A flat 0.25 on a percent attribute becomes "+25%", on
    // another attribute it stays a plain number; a percent modifier is scaled by 100 whatever the
    // attribute; a multiplier has no sign, keeps two decimals and ends in "x".
    switch (modifier.operation) {
        case modifier_flat:
        case modifier_add_to_base:
            if (modifier.operation == modifier_add_to_base) prefix = translate("base") + " ";
            sign = plus ? "+" : "";
            if (info.percent) {
                suffix = "%";
                shown = value * 100;
            }
            break;
        case modifier_percent:
            prefix = translate("base") + " ";
            sign = plus ? "+" : "";
            suffix = "%";
            shown = value * 100;
            break;
        case modifier_multiplier:
            prefix = translate("total") + " ";
            suffix = "x";
            decimals = 2;
            break;
        default:
            break;
    }

    std::string target;
    if (with_target) {
        // A unit kind takes precedence over the tag filter. The filter is described only for the
        // kinds none and player, and an empty description leaves out the "for" part.
        target = modifier.target_kind != unit_kind_none && modifier.target_kind != unit_kind_player
                     ? translate(unit_kind_name(modifier.target_kind))
                     : describe_target_filter(modifier.target_tags);
        if (!target.empty()) target = " " + translate("for") + " " + target + " ";
    }

    std::string value_text;
    auto in_tone = [&](const std::string& text) { return good ? value_orange(text, alpha) : bad_red(text, alpha); };
    // Here the value is a rarity index, not an amount, so it is cut to an integer and shown as
    // that rarity's name. The colour's own alpha is replaced to let the name fade with the line.
    if (info.rarity_unlock) {
        const int32_t rarity = int32_t(value);
        Colour colour = rarity_color(rarity);
        colour.a = alpha;
        value_text = translate("unlocks") + " " + color_markup(translate(rarity_name(rarity)), colour);
    } else if (info.on_off) {
        // A switch shows no number; zero and above read as unlocking, below zero as locking.
        value_text = in_tone(translate(value >= 0 ? "unlocks" : "locks"));
    } else {
        value_text = in_tone(sign + format_number_short(shown, decimals) + suffix);
    }
    // The prefix constant has a fixed alpha, so its colour is rebuilt with the alpha of this line.
    const std::string prefix_text = prefix.empty() ? "" : color_markup(prefix, Colour{prefix_yellow.r, prefix_yellow.g,
                                                                                       prefix_yellow.b, alpha});
    return value_text + " " + prefix_text + describe_attribute(kind, true, tags) + target;
}

std::string format_prerequisites(const std::vector<UpgradePrerequisite>& prerequisites) {
    std::string out;
    const auto& rows = game_content.upgrade_definitions;
    for (size_t i = 0; i < prerequisites.size(); ++i) {
        const UpgradePrerequisite& p = prerequisites[i];
        const bool known = p.upgrade_row >= 0 && size_t(p.upgrade_row) < rows.size();
        // The level list is checked separately from the definitions because it can be shorter; a
        // row missing from either counts as 0 bought.
        const int64_t bought = known && size_t(p.upgrade_row) < game_state.upgrade_levels.size()
                                   ? int64_t(game_state.upgrade_levels[size_t(p.upgrade_row)])
                                   : 0;
        // A prerequisite whose level has been reached is not named.
        if (bought >= p.level) continue;
        if (i != 0) out += " " + translate("or") + " ";
        out += translate(known ? rows[size_t(p.upgrade_row)].key : std::string());
        // A required level of 1 simply means owning the upgrade, so the number is given only from
        // 2 up.
        if (p.level > 1) out += " " + translate("upgrade-level") + " " + std::to_string(p.level);
    }
    return out + " " + translate("unlocks-this-upgrade");
}

// --- The preview --------------------------------------------------------------------

std::vector<uint32_t> list_preview_unit_types() {
    // Only unit cards are collected; totem cards in the warband have no unit definition to sample.
    std::set<uint32_t> owned;
    for (const auto& [id, card] : game_state.warband)
        if (card.kind == UnitOrTotem::unit) owned.insert(card.definition);
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < uint32_t(unit_definition_count); ++i) {
        const UnitDefinition& d = definition_of(i);
        if (d.kind == unit_kind_none || !d.listed) continue;
        // Player-side units are sampled only if the warband holds one, while other listed units
        // are always included. A preview therefore names none of the player's units that are not
        // owned.
        if ((d.tags & unit_tag_player_side) && !owned.count(i)) continue;
        types.push_back(i);
    }
    // The index breaks the last tie, so the order, and with it the order of names in the preview,
    // is the same on each call.
    std::sort(types.begin(), types.end(), [](uint32_t a, uint32_t b) {
        const UnitDefinition &da = definition_of(a), &db = definition_of(b);
        if (da.kind != db.kind) return da.kind < db.kind;
        if (da.rarity != db.rarity) return da.rarity < db.rarity;
        return a < b;
    });
    return types;
}

// Works in four steps whose order matters: read the old values, apply and recompute, build the
// texts from the new tables, then revert. Each group is judged by the attribute and operation of
// its first modifier, so a group must not mix them.
DescriptionLines build_description_lines(const std::vector<EffectGroup>& groups, PreviewCallback apply,
                                         void* apply_data, PreviewCallback revert, void* revert_data,
                                         HighlightKey key) {
    DescriptionLines out;
    const bool formulas = key.row != no_highlight_row;
    // Both lists are sized up front, so entry g belongs to group g even if nothing changed and it
    // stays empty. Formulas are built only when the key names a row.
    out.lines.resize(groups.size());
    if (formulas) out.formulas.resize(groups.size());
    if (groups.empty()) return out;

    // Sample units: attributes without a body; their random factors come from
    // the presentation generator, so the battle's sequence is left alone.
    const std::vector<uint32_t> types = list_preview_unit_types();
    std::vector<Unit> samples(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        samples[i].definition = types[i];
        init_unit(samples[i], b2_nullWorldId, presentation_rng_state);
    }

    const size_t n = groups.size();
    std::vector<double> player_before(n);
    // These have to be read before the change is applied, since the samples are recomputed in
    // place and keep no old values.
    std::vector<std::vector<double>> unit_before(n, std::vector<double>(samples.size()));
    for (size_t g = 0; g < n; ++g) {
        const int32_t kind = groups[g].modifiers.empty() ? attribute_none : groups[g].modifiers[0]->attribute;
        player_before[g] = attribute_of(game_state.player_attributes, kind);
        for (size_t u = 0; u < samples.size(); ++u) unit_before[g][u] = attribute_of(samples[u].attributes, kind);
    }

    // The player's table is put back whole afterwards rather than recomputed,
    // so the game goes on with exactly the values it had.
    AttributeTable saved = game_state.player_attributes;
    if (apply) apply(apply_data);
    // Both recomputes come after apply so that they see the changed levels; the player's table is
    // done first, then each sample.
    recompute_player_attributes();
    for (Unit& unit : samples) recompute_unit_attributes(unit);

    for (size_t g = 0; g < n; ++g) {
        const EffectGroup& group = groups[g];
        if (group.modifiers.empty()) continue;
        const int32_t kind = group.modifiers[0]->attribute;
        const uint32_t op = uint32_t(group.modifiers[0]->operation);
        // The key is a copy, and its operation is set anew for each group, so the operation passed
        // by the caller has no effect.
        key.operation = op;
        const bool percent = info_of(kind).percent && (op == modifier_flat || op == modifier_add_to_base);
        auto shown = [&](double v) { return percent ? fmt2(v * 100) + "%" : fmt2(v); };

        // The player's line.
        const bool for_player = std::any_of(group.modifiers.begin(), group.modifiers.end(),
                                            [](const AttributeModifier* m) { return m->target_kind == unit_kind_player; });
        const double player_after = attribute_of(game_state.player_attributes, kind);
        // The exact comparison suppresses a line that would show no change. The player gets one
        // only if a modifier of the group targets the player.
        if (for_player && player_after != player_before[g]) {
            out.lines[g].push_back(from_to(shown(player_before[g]), shown(player_after)));
            if (formulas && kind >= 0 && kind < attribute_kind_count)
                out.formulas[g].push_back(format_attribute_formula(game_state.player_attributes[size_t(kind)], key));
        }

        // The sample units, bucketed by equal before/after pairs and equal formulas.
        std::vector<Bucket> buckets;
        std::vector<FormulaBucket> formula_buckets;
        std::set<int32_t> changed_kinds;
        for (size_t u = 0; u < samples.size(); ++u) {
            const UnitDefinition& d = definition_of(types[u]);
            // The applied change can move an attribute through modifiers outside this group.
            // Samples that no modifier of this group matches are skipped, so the line reports only
            // units this effect is meant for.
            const bool applies = std::any_of(group.modifiers.begin(), group.modifiers.end(), [&](const AttributeModifier* m) {
                return modifier_matches_unit(*m, d.tags, d.kind);
            });
            const double before = unit_before[g][u], after = attribute_of(samples[u].attributes, kind);
            if (!applies || before == after) continue;
            auto bucket = std::find_if(buckets.begin(), buckets.end(),
                                       [&](const Bucket& b) { return b.before == before && b.after == after; });
            // Inserting may move the vector's storage, so the iterator is taken from the insert
            // itself.
            if (bucket == buckets.end()) bucket = buckets.insert(buckets.end(), Bucket{before, after, {}});
            bucket->types.push_back(uint32_t(u));
            changed_kinds.insert(d.kind);
            if (formulas && kind >= 0 && kind < attribute_kind_count) {
                // Read after the recompute, so the formula already holds the previewed
                // contribution that the key highlights.
                std::string text = format_attribute_formula(samples[u].attributes[size_t(kind)], key);
                auto fb = std::find_if(formula_buckets.begin(), formula_buckets.end(),
                                       [&](const FormulaBucket& b) { return b.formula == text; });
                if (fb == formula_buckets.end()) fb = formula_buckets.insert(formula_buckets.end(), {std::move(text), {}});
                fb->types.push_back(uint32_t(u));
            }
        }

        // Names: a kind whose sampled types all fell into one bucket is named
        // once by kind; the other types by their card art.
        std::vector<std::vector<std::string>> names(buckets.size());
        size_t name_total = 0;
        for (size_t b = 0; b < buckets.size(); ++b) {
            std::set<int32_t> whole_kinds;
            std::vector<std::string> type_names;
            for (uint32_t u : buckets[b].types) {
                const int32_t unit_kind = definition_of(types[u]).kind;
                bool all_here = true;
                // Compares with all samples, including those that did not change. If two of three
                // types of a kind land in this bucket and the third is elsewhere or unchanged, the
                // two are named singly, because the kind's name would claim too much.
                for (size_t v = 0; v < samples.size() && all_here; ++v) {
                    if (definition_of(types[v]).kind != unit_kind) continue;
                    all_here = std::find(buckets[b].types.begin(), buckets[b].types.end(), uint32_t(v)) !=
                               buckets[b].types.end();
                }
                if (all_here) whole_kinds.insert(unit_kind);
                else type_names.push_back(translate(card_art_name(int32_t(types[u]))));
            }
            for (int32_t k : whole_kinds) names[b].push_back(translate(unit_kind_name(k)));
            names[b].insert(names[b].end(), type_names.begin(), type_names.end());
            name_total += names[b].size();
        }
        // Names are dropped where the effect line already says who is affected. With several
        // modifiers they return if the results differ or if a targeted kind has no changed sample.
        // A single modifier needs none when there is at most one name and no tag filter, or when
        // it targets just the player side and gives one result.
        bool show_names;
        if (group.modifiers.size() > 1) {
            show_names = buckets.size() > 1 ||
                         std::any_of(group.modifiers.begin(), group.modifiers.end(),
                                     [&](const AttributeModifier* m) { return !changed_kinds.count(m->target_kind); });
        } else {
            const uint32_t mask = group.modifiers[0]->target_tags;
            show_names = !((name_total <= 1 && mask == 0) || (mask == unit_tag_player_side && buckets.size() <= 1));
        }
        for (size_t b = 0; b < buckets.size(); ++b) {
            const std::string prefix = show_names ? join(names[b], ", ") + ": " : "";
            out.lines[g].push_back(prefix + from_to(shown(buckets[b].before), shown(buckets[b].after)));
        }
        for (const FormulaBucket& fb : formula_buckets) {
            std::string prefix;
            // A single formula holds for each changed unit and needs no names. Two or more are
            // told apart by card art, never by kind.
            if (formula_buckets.size() >= 2) {
                std::vector<std::string> art;
                for (uint32_t u : fb.types) art.push_back(translate(card_art_name(int32_t(types[u]))));
                prefix = join(art, ", ") + ": ";
            }
            out.formulas[g].push_back(prefix + fb.formula);
        }
    }

    // Revert undoes the change in the game data; the next line restores the attributes computed
    // from it. Leaving out either would let the preview leak into play. The samples are simply
    // discarded.
    if (revert) revert(revert_data);
    game_state.player_attributes = std::move(saved);
    return out;
}

std::vector<std::vector<std::string>> describe_effect_list(const std::vector<AttributeModifier>& modifiers,
                                                           void* set_data, void* clear_data) {
    // One group per modifier keeps the result aligned with the input: entry i holds the lines of
    // modifier i. Only the modifier pointers are filled in, as the preview does not read the other
    // fields, and they stay valid because the list outlives the call.
    std::vector<EffectGroup> groups(modifiers.size());
    for (size_t i = 0; i < modifiers.size(); ++i) groups[i].modifiers.push_back(&modifiers[i]);
    return build_description_lines(groups, set_trial_completed_preview, set_data, clear_trial_completed_preview,
                                   clear_data, HighlightKey{})
        .lines;
}

// --- Upgrade descriptions --------------------------------------------------------

std::vector<EffectGroup> group_upgrade_effects(const ContentDefinition& definition, uint32_t count, bool cumulative,
                                               std::vector<std::string>* tags) {
    // Decides the value each modifier shows, drops those with nothing to say, and joins equal
    // effects on different unit kinds. The groups keep pointers into the definition's modifiers,
    // so the definition must outlive them.
    std::vector<EffectGroup> groups;
    for (const AttributeModifier& m : definition.modifiers) {
        const AttributeInfo& info = info_of(m.attribute);
        double d;
        // The total over levels 1 to `count`: multipliers of 1.1 and 1.1 give 1.21, flat values of
        // 3 and 4 give 7. At count 0 the neutral start value remains, 1 or 0.
        if (cumulative) {
            d = m.operation == modifier_multiplier ? 1.0 : 0.0;
            for (uint32_t level = 1; level <= count; ++level) {
                const double v = modifier_value_at_level(m, int32_t(level));
                d = m.operation == modifier_multiplier ? d * v : d + v;
            }
        } else if (info.on_off || info.rarity_unlock) {
            // Switches and rarities are summed up to and including the next level. For a switch
            // worth 1 per level, count 0 gives 1 and is shown; count 1 gives 2, which the check
            // below takes as already unlocked.
            d = 0;
            for (uint32_t level = 1; level <= count + 1; ++level) d += modifier_value_at_level(m, int32_t(level));
        } else {
            // An ordinary effect shows what the next level alone brings, not the running total.
            d = modifier_value_at_level(m, int32_t(count + 1));
        }
        // Already unlocked, a multiplier of 1 and a hidden zero say nothing.
        if (info.on_off && !cumulative && d > 1) continue;
        if (!modifier_shows_effect_line(m, d)) continue;

        const bool merges = mergeable(m);
        EffectGroup* group = nullptr;
        if (merges) {
            for (EffectGroup& g : groups) {
                // Reading the first modifier is valid because each group receives one in the same
                // pass that creates it.
                const AttributeModifier& first = *g.modifiers[0];
                if (!mergeable(first) || first.attribute != m.attribute || first.operation != m.operation ||
                    first.inverted != m.inverted || g.value != d)
                    continue;
                const bool same_kind = std::any_of(g.modifiers.begin(), g.modifiers.end(),
                                                   [&](const AttributeModifier* x) { return x->target_kind == m.target_kind; });
                // A kind already in the group starts another one, so two equal effects on the same
                // kind appear as two lines instead of repeating its name in one.
                if (same_kind) continue;
                group = &g;
                break;
            }
        }
        if (!group) {
            group = &groups.emplace_back();
            group->value = d;
            // Mergeable effects are written without a target, since their kinds are collected in
            // the group's name list as more modifiers join. The others name their target here and
            // leave that list empty.
            group->effect_text = format_effect_line(m, d, 1.0f, !merges, tags);
        }
        group->modifiers.push_back(&m);
        if (merges) {
            if (!group->target_names.empty()) group->target_names += ", ";
            group->target_names += translate(unit_kind_name(m.target_kind));
        }
    }
    return groups;
}

void describe_upgrade_tooltip(const ContentDefinition& definition, uint32_t row, int32_t node, uint32_t count,
                              bool cumulative, std::vector<TextRun>& paragraphs, bool advanced,
                              std::vector<std::string>* tags) {
    const std::vector<EffectGroup> groups = group_upgrade_effects(definition, count, cumulative, tags);
    DescriptionLines lines;
    // The cumulative form lists totals already gathered and previews nothing, so `lines` stays
    // empty.
    if (!cumulative) {
        const uint32_t bought = row < game_state.upgrade_levels.size() ? game_state.upgrade_levels[row] : 0;
        // Apply and revert share this record. It holds the level to put back as well as the level
        // to try, and it lives on the stack because the preview finishes with it before returning.
        PreviewChange change{row, node, bought, count + 1};
        // The bought level, taken before the change, marks which contribution is highlighted.
        // Without `advanced` the key names no row, which turns the formulas off.
        const HighlightKey key{advanced ? row : no_highlight_row, bought, 0};
        lines = build_description_lines(groups, apply_preview_change, &change, revert_preview_change, &change, key);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        const EffectGroup& group = groups[g];
        std::string text = group.effect_text;
        if (!group.target_names.empty()) text += " " + translate("for") + " " + group.target_names;
        paragraphs.push_back(TextRun{text, {1, 1, 1, 1}, 10, font_slot_regular, 0});
        const AttributeInfo& info = info_of(group.modifiers[0]->attribute);
        // An unlock has no amount worth comparing, so its effect line stands alone.
        if (info.on_off || info.rarity_unlock) continue;
        // The size checks cover the cases where no preview ran or no formulas were asked for.
        if (g < lines.lines.size())
            for (const std::string& line : lines.lines[g])
                paragraphs.push_back(TextRun{line, {1, 1, 1, 1}, 10, font_slot_regular, 0});
        if (g < lines.formulas.size())
            for (const std::string& formula : lines.formulas[g])
                paragraphs.push_back(TextRun{formula, {1, 1, 1, 0.86f}, 8, font_slot_italic, 2});
    }
}

// A negative node means the change is to an upgrade row's level; otherwise it marks a prestige
// purchase as bought. Indexes past the end are ignored, and the attributes are left for the caller
// to recompute.
void apply_preview_change(void* user) {
    const auto* change = static_cast<const PreviewChange*>(user);
    if (!change) return;
    if (change->node < 0) {
        if (change->row < game_state.upgrade_levels.size()) game_state.upgrade_levels[change->row] = change->new_level;
    } else if (size_t(change->node) < game_state.prestige_purchases.size()) {
        game_state.prestige_purchases[size_t(change->node)].bought = 1;
    }
}

// Takes the same branches as apply, so it must receive the same record. A row gets its stored old
// level back, while a node is set to 0, which presumes it was not bought when the preview began.
void revert_preview_change(void* user) {
    const auto* change = static_cast<const PreviewChange*>(user);
    if (!change) return;
    if (change->node < 0) {
        if (change->row < game_state.upgrade_levels.size()) game_state.upgrade_levels[change->row] = change->old_level;
    } else if (size_t(change->node) < game_state.prestige_purchases.size()) {
        game_state.prestige_purchases[size_t(change->node)].bought = 0;
    }
}
