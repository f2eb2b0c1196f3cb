/*
 * Turns a list of upgrade levels into attribute tables for the player and the analysed unit types,
 * and from there into prices and combat figures. A rebuild puts the base values back, appends one
 * contribution per bought level and evaluates the touched kinds again. The price check reads
 * vendor unlocks and the cost factor from the player table, so a changed level needs a rebuild
 * before prices are asked. The combat figures are plain functions of a final value array and keep
 * no state.
 */
#include "headless/analysis_model.h"

#include <cmath>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "progression/upgrades.h"

// A type's position here is the `unit_index` used by the tables and the report, and its number is
// the row in unit_definitions: index 2 is row 8, the Witch Doctor.
const AnalysedUnitType analysed_unit_types[analysed_unit_count] = {
    {0, "Orc Warrior"}, {4, "Shaman"},   {8, "Witch Doctor"}, {11, "Catapult"},
    {19, "Dragon"},     {29, "Assassin"}, {30, "Troll"},      {31, "Warg Raider"},
};

namespace {

// The attribute that opens vendors 1 to 5; vendor 0 is always open.

bool contributing_kind(int32_t kind) { return kind > attribute_none && kind < attribute_kind_count; }

// Appends one contribution per bought level of every modifier that `applies`
// accepts, marking each touched kind, then re-evaluates the marked kinds in
// ascending order.
template <typename Applies>
void add_upgrade_contributions(const std::vector<uint32_t>& levels, uint32_t source, Applies applies,
                               AttributeTable& table) {
    // Remembers which kinds gained a contribution, so that each is evaluated once, after its list
    // is complete, and not after every append.
    std::array<bool, attribute_kind_count> marked{};
    const auto& rows = game_content.upgrade_definitions;
    // Stops at the shorter of the two lists, so neither is read past its end when their lengths
    // differ.
    for (size_t row = 0; row < rows.size() && row < levels.size(); ++row) {
        const uint32_t level = levels[row];
        if (level == 0) continue;
        for (const AttributeModifier& modifier : rows[row].modifiers) {
            if (!contributing_kind(modifier.attribute) || !applies(modifier)) continue;
            std::vector<AttributeContribution>& list = table[size_t(modifier.attribute)].contributions;
            // A row at level 3 appends three entries, with j = 0, 1 and 2 and the modifier's
            // values at levels 1, 2 and 3.
            for (uint32_t j = 0; j < level; ++j) {
                list.push_back({uint32_t(modifier.operation), modifier_value_at_level(modifier, int32_t(j) + 1),
                                source, uint32_t(row), j});
            }
            marked[size_t(modifier.attribute)] = true;
        }
    }
    for (int32_t kind = attribute_none + 1; kind < attribute_kind_count; ++kind)
        if (marked[size_t(kind)]) evaluate_attribute(table[size_t(kind)], kind);
}

double non_negative(double x) { return x >= 0.0 ? x : 0.0; }  // NaN fails the test

}  // namespace

void init_analysis_state(AnalysisState& state) {
    state.upgrade_levels.assign(upgrade_definition_count, 0);
    init_attribute_table(state.player_attributes);
    for (AttributeTable& table : state.unit_tables) init_attribute_table(table);
    for (AttributeTable& table : state.normalized_unit_tables) init_attribute_table(table);
}

void analysis_evaluate_attributes(AnalysisState& state) {
    // The reset has to come first, since add_upgrade_contributions appends to whatever lists it
    // finds.
    reset_player_attribute_bases(state.player_attributes);
    add_upgrade_contributions(state.upgrade_levels, source_player_upgrade, modifier_applies_to_player,
                              state.player_attributes);
}

void analysis_unit_metrics(AnalysisState& state, uint32_t unit_index, const AttributeValues& base_values,
                           AttributeTable& table) {
    if (unit_index >= uint32_t(analysed_unit_count)) return;
    // Evaluates every kind with an empty list first, because the call below evaluates only the
    // kinds it marks. A kind that no upgrade touches keeps the result of this pass.
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        AttributeValue& record = table[size_t(kind)];
        record.contributions.clear();
        record.base = base_values[size_t(kind)];
        record.value = record.base;
        evaluate_attribute(record, kind);
    }
    const UnitDefinition& unit =
        game_content.unit_definitions[analysed_unit_types[unit_index].definition_index];
    // The report marks helpful purchases with the same modifier_matches_unit test, so the two
    // agree on which upgrades reach a type.
    add_upgrade_contributions(
        state.upgrade_levels, source_unit_upgrade,
        [&unit](const AttributeModifier& modifier) { return modifier_matches_unit(modifier, unit.tags, unit.kind); },
        table);
}

void analysis_rebuild_tables(AnalysisState& state, bool with_normalized) {
    analysis_evaluate_attributes(state);
    const AttributeValues& normal_base = game_content.unit_definitions[starting_unit_row].base_values;
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        const UnitDefinition& unit = game_content.unit_definitions[analysed_unit_types[u].definition_index];
        analysis_unit_metrics(state, u, unit.base_values, state.unit_tables[u]);
        if (with_normalized) analysis_unit_metrics(state, u, normal_base, state.normalized_unit_tables[u]);
    }
}

// `gold_price` is written just before the true return, so after a refusal it still holds what the
// caller put there.
bool analysis_upgrade_cost(const AnalysisState& state, uint32_t row, double* gold_price) {
    if (row >= uint32_t(upgrade_definition_count) || row >= state.upgrade_levels.size()) return false;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];
    const uint32_t level = state.upgrade_levels[row];
    if (!definition.enabled) return false;
    // Besides refusing rows without a known vendor, this range test guards the lookup in
    // vendor_unlock_attributes below.
    if (definition.vendor < vendor_high_shaman || definition.vendor >= vendor_definition_count) return false;
    if (definition.vendor != vendor_high_shaman) {
        // A NaN unlock value is not 0, so it counts as open.
        const double unlock = state.player_attributes[size_t(vendor_unlock_attributes[definition.vendor])].value;
        if (unlock == 0.0) return false;
    }
    // A max_level of 0 means no cap. With a cap of 5, a row at level 4 can still be bought and one
    // at level 5 cannot.
    if (definition.max_level != 0 && int64_t(level) >= int64_t(definition.max_level)) return false;
    if (definition.excluded_in_trials) return false;
    if (!prerequisites_met(definition, state.upgrade_levels)) return false;
    const double factor = state.player_attributes[attribute_upgrade_cost].value;
    // Both costs are asked with the level already held, 0 before the first purchase, and scaled by
    // the same player attribute.
    const double gold = scale_upgrade_price(definition_gold_cost(definition, int32_t(level)), factor);
    const double blight = scale_upgrade_price(definition_blight_cost(definition, int32_t(level)), factor);
    // Written as a negated comparison so that a NaN gold price is refused together with zero and
    // negative ones.
    if (!(gold > 0.0) || blight > 0.0) return false;
    if (gold_price) *gold_price = gold;
    return true;
}

TeamTotals analysis_team_totals(const std::array<AttributeValues, analysed_unit_count>& unit_values) {
    TeamTotals totals;
    for (const AttributeValues& v : unit_values) {
        totals.dps += analysis_unit_dps(v);
        totals.ehp += analysis_unit_ehp(v);
    }
    // If two units have 10 dps and 100 ehp each and the rest nothing, the power is 20 x 200 =
    // 4000, twice the sum of the two unit powers.
    totals.power = totals.dps * totals.ehp;
    return totals;
}

std::string analysis_unit_name(uint32_t unit_index) {
    if (unit_index >= uint32_t(analysed_unit_count)) return "";
    const std::string& key = game_content.unit_definitions[analysed_unit_types[unit_index].definition_index].id;
    return key.empty() ? analysed_unit_types[unit_index].fallback_name : key;
}

void destroy_analysis_state(AnalysisState& state) {
    auto release = [](AttributeTable& table) {
        // Swapping with an empty temporary gives the storage back, where clear() would keep the
        // capacity. The upgrade levels are left as they are.
        for (AttributeValue& record : table) std::vector<AttributeContribution>().swap(record.contributions);
    };
    release(state.player_attributes);
    for (AttributeTable& table : state.unit_tables) release(table);
    for (AttributeTable& table : state.normalized_unit_tables) release(table);
}

AttributeValues attribute_table_values(const AttributeTable& table) {
    AttributeValues values;
    for (size_t kind = 0; kind < values.size(); ++kind) values[kind] = table[kind].value;
    return values;
}

double analysis_unit_dps(const AttributeValues& v) {
    // A multiplier below 1 or NaN counts as 1, so critical hits cannot lower the figure. Damage
    // 10, speed 2, chance 0.25 and multiplier 3 give 20 x (1 + 2 x 0.25) = 30.
    const double crit_multiplier = v[attribute_critical_damage_multiplier] >= 1.0 ? v[attribute_critical_damage_multiplier] : 1.0;
    return non_negative(v[attribute_damage]) * non_negative(v[attribute_attack_speed]) *
           (1.0 + (crit_multiplier - 1.0) * non_negative(v[attribute_critical_chance]));
}

double analysis_unit_ehp(const AttributeValues& v) {
    // The floor keeps the division away from zero and negative divisors and also catches NaN:
    // health 100 gives 200 at a multiplier of 0.5 and 100000 at 0.
    const double taken = v[attribute_damage_taken_multiplier] > 0.001 ? v[attribute_damage_taken_multiplier] : 0.001;
    return non_negative(v[attribute_health]) / taken;
}

double analysis_unit_power(const AttributeValues& v) { return analysis_unit_dps(v) * analysis_unit_ehp(v); }

// Built on the plain figure, so neither critical hits nor the damage-taken multiplier count here,
// unlike in analysis_unit_power.
double analysis_sustained_damage(const AttributeValues& v) {
    return analysis_plain_dps(v) * non_negative(v[attribute_health]);
}

double analysis_plain_dps(const AttributeValues& v) {
    return non_negative(v[attribute_damage]) * non_negative(v[attribute_attack_speed]);
}

double analysis_area_dps(const AttributeValues& v) {
    // A chain count of 1 or less changes nothing, and each unit of either radius adds 5 percent. A
    // plain dps of 20 with 3 chains, splash radius 10 and damage radius 0 gives 20 x 3 x 1.5 = 90.
    const double chains = non_negative(v[attribute_projectile_chain_count]);
    return analysis_plain_dps(v) * (chains > 1.0 ? chains : 1.0) *
           (1.0 + non_negative(v[attribute_splash_radius]) / 20.0) *
           (1.0 + non_negative(v[attribute_damage_radius]) / 20.0);
}
