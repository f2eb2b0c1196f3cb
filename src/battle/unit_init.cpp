/*
 * Builds a unit's attributes in stages: base values from the definition, contributions from bought
 * upgrades, then evaluation. Health is set last because it copies the evaluated maximum.
 */
#include "battle/unit_init.h"

#include "content/game_content.h"

void init_unit(Unit& unit, uint64_t) {
    init_attribute_table(unit.attributes);
    // A unit of another kind or with an index out of range keeps the freshly initialised table,
    // and its health is not touched.
    if (unit.kind != 0 || unit.definition_index < 0 ||
        size_t(unit.definition_index) >= game_content.unit_definitions.size())
        return;
    const UnitDefinition& definition = game_content.unit_definitions[size_t(unit.definition_index)];
    for (int32_t k = 0; k < attribute_kind_count; ++k) unit.attributes[size_t(k)].base = definition.base_values[size_t(k)];
    for (size_t row = 0; row < game_content.upgrade_definitions.size(); ++row) {
        int32_t level = int32_t(game_state.upgrade_levels[row]);
        if (level <= 0) continue;
        for (const AttributeModifier& m : game_content.upgrade_definitions[row].modifiers) {
            if (m.attribute < 0 || m.attribute >= attribute_kind_count ||
                !modifier_matches_unit(m, definition.tags, definition.kind))
                continue;
            // Each value becomes its own contribution, tagged with the upgrade row and its
            // position in the list.
            std::vector<double> values = modifier_upgrade_contributions(m, level);
            for (size_t i = 0; i < values.size(); ++i)
                unit.attributes[size_t(m.attribute)].contributions.push_back(
                    {uint32_t(m.operation), values[i], source_unit_upgrade, uint32_t(row), uint32_t(i)});
        }
    }
    // Evaluation must wait until the contributions of all rows are in.
    for (int32_t k = 0; k < attribute_kind_count; ++k) evaluate_attribute(unit.attributes[size_t(k)], k);
    unit.health = unit.attributes[attribute_health].value;
}
