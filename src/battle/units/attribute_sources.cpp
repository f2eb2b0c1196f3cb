#include "battle/units/attribute_sources.h"

#include "battle/units/units.h"
#include "content/game_content.h"
#include "state/game_state.h"

namespace {

struct PlayerDefault {
    int32_t kind;
    double value;
};

// The card-draw chances are stored as floats in the tables the player's
// values were first tuned with, so they keep their single-precision value.
constexpr PlayerDefault player_defaults[] = {
    {59, 5},    // power
    {70, 1},    // spell-damage-multiplier
    {71, 1},    // spell-regeneration-speed
    {72, 2},    // inferno-fire-rate
    {73, 10},   // player-fireball-damage
    {74, 1},    // player-fireball-attack-speed
    {75, 1},    // fireball-hit-enemy-units
    {81, 20},   // demonic-exactor-pickup-range
    {82, 80},   // demonic-exactor-movement-speed
    {83, 1},    // blight-gain-multiplier
    {94, double(0.15f)},  // rare-chance-per-card-draw
    {95, double(0.07f)},  // epic-chance-per-card-draw
    {96, double(0.03f)},  // legendary-chance-per-card-draw
    {98, 3},    // draw-card-count
    {99, 1},    // gold-gain
    {102, 1},   // upgrade-cost
    {103, 1},   // spawn-unit-multiplier
    {104, 5},   // critical-gold-drop-multiplier
    {107, 1}, {108, 1}, {109, 1}, {110, 1}, {111, 1}, {112, 1}, {113, 1},  // the "-upgrades-enhanced" kinds
    {114, 80},  // cursor-gold-pickup-range
    {115, 3},   // rage-stack-cap
    {118, 0.25},  // card-reroll-cost
};

}  // namespace

void reset_player_attribute_bases(AttributeValue* table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        table[i].contributions.clear();
        table[i].base = 0.0;
        table[i].value = 0.0;
    }
    for (const PlayerDefault& d : player_defaults) {
        if (size_t(d.kind) < count) {
            table[d.kind].base = d.value;
            table[d.kind].value = d.value;
        }
    }
}

namespace {

// Whose table a source fills: the player's, or a unit's of this definition.
struct SourceTarget {
    bool player = false;
    uint32_t tags = 0;
    int32_t kind = 0;  // UnitKind of the unit's definition
    uint32_t source_upgrade, source_prestige, source_totem_card;
};

SourceTarget player_target() {
    return {true, 0, 0, source_player_upgrade, source_player_prestige, source_player_totem_card};
}

SourceTarget unit_target(uint32_t definition) {
    SourceTarget target{false, 0, 0, source_unit_upgrade, source_unit_prestige, source_unit_totem_card};
    if (const UnitDefinition* row = find_unit_definition(definition)) {
        target.tags = row->tags;
        target.kind = row->kind;
    }
    return target;
}

bool passes_filter(const AttributeModifier& modifier, const SourceTarget& target) {
    if (modifier.attribute < 0 || modifier.attribute >= attribute_kind_count) return false;
    return target.player ? modifier_applies_to_player(modifier)
                         : modifier_matches_unit(modifier, target.tags, target.kind);
}

// The value at level n counted from 0 (the last one past the end).
double value_at(const AttributeModifier& modifier, int32_t n) { return modifier_value_at_level(modifier, n + 1); }

double quality_of(const std::vector<double>& qualities, size_t i) { return i < qualities.size() ? qualities[i] : 1.0; }

void contribute(AttributeTable& table, const AttributeModifier& modifier, double value, uint32_t source,
                uint32_t index, uint32_t level) {
    table[size_t(modifier.attribute)].contributions.push_back({uint32_t(modifier.operation), value, source, index, level});
}

void add_upgrade_levels(AttributeTable& table, const SourceTarget& target) {
    const size_t rows = std::min(game_state.upgrade_levels.size(), game_content.upgrade_definitions.size());
    for (size_t row = 0; row < rows; ++row) {
        const int32_t level = int32_t(game_state.upgrade_levels[row]);
        if (level <= 0) continue;
        for (const AttributeModifier& m : game_content.upgrade_definitions[row].modifiers) {
            if (!passes_filter(m, target)) continue;
            for (int32_t j = 0; j < level; ++j)
                contribute(table, m, value_at(m, j), target.source_upgrade, uint32_t(row), uint32_t(j));
        }
    }
}

// A node adds the values of levels 0 to its level index. For the unlock kinds
// (on/off and rarity unlocks) the nodes of a row count each level once, so
// buying the row's later nodes does not unlock twice.
void add_prestige_tree(AttributeTable& table, const SourceTarget& target) {
    int32_t counted[attribute_kind_count] = {};
    const auto& nodes = game_content.prestige_tree_nodes;
    const size_t count = std::min(nodes.size(), game_state.prestige_purchases.size());
    for (size_t i = 0; i < count; ++i) {
        if (game_state.prestige_purchases[i].bought == 0) continue;
        const uint32_t row = nodes[i].upgrade_row;
        const int32_t top = nodes[i].variant;
        if (row >= game_content.upgrade_definitions.size()) continue;
        for (const AttributeModifier& m : game_content.upgrade_definitions[size_t(row)].modifiers) {
            if (!passes_filter(m, target)) continue;
            const int32_t a = m.attribute;
            for (int32_t k = counted[a]; k <= top; ++k)
                contribute(table, m, value_at(m, k), target.source_prestige, uint32_t(row), uint32_t(k));
            const AttributeInfo& info = game_content.attribute_info_table[size_t(a)];
            if (info.on_off || info.rarity_unlock) counted[a] = std::max(counted[a], top + 1);
        }
    }
}

void add_totem_cards(AttributeTable& table, const SourceTarget& target) {
    for (const auto& [id, card] : game_state.warband) {
        if (card.kind != UnitOrTotem::totem || !card.active) continue;
        if (card.variant < 0 || card.variant >= totem_kind_count) continue;
        const ContentDefinition& row = game_content.totem_definitions[size_t(card.variant)];
        const int32_t rarity = row.tier;
        for (const AttributeModifier& m : row.modifiers)
            if (passes_filter(m, target))
                contribute(table, m, value_at(m, rarity), target.source_totem_card, uint32_t(card.variant),
                           uint32_t(rarity));
    }
}

void add_trial_modifiers(AttributeTable& table, const SourceTarget& target, int32_t trial,
                         const std::vector<AttributeModifier>& modifiers) {
    for (const AttributeModifier& m : modifiers)
        if (passes_filter(m, target)) contribute(table, m, value_at(m, 0), source_trial, uint32_t(trial), 0);
}

// Inside a trial session only its restrictions apply; the rewards of the
// completed trials wait until the session ends.
void add_trials(AttributeTable& table, const SourceTarget& target) {
    if (game_state.session_mode == SessionMode::trial) {
        const TrialId trial = game_state.trial_index;
        if (is_trial(trial))
            add_trial_modifiers(table, target, trial, game_content.trial_definitions[size_t(trial)].restrictions);
        return;
    }
    for (int32_t trial = 0; trial < trial_definition_count; ++trial)
        if (game_state.trial_marks[trial])
            add_trial_modifiers(table, target, trial, game_content.trial_definitions[size_t(trial)].rewards);
}

void add_chieftain_enchantments(AttributeTable& table, const SourceTarget& target) {
    const CardChieftain& chieftain = game_state.chieftain;
    if (!chieftain.present || !chieftain.enchantments_active) return;
    for (const ChieftainEnchantment& enchantment : chieftain.enchantments) {
        if (enchantment.row < 0 || enchantment.row >= enchantment_definition_count) continue;
        const auto& modifiers = game_content.enchantment_definitions[size_t(enchantment.row)].modifiers;
        for (size_t i = 0; i < modifiers.size(); ++i) {
            const AttributeModifier& m = modifiers[i];
            if (!passes_filter(m, target)) continue;
            const double value = blend_modifier_roll(value_at(m, 0), m.roll_offset, quality_of(enchantment.qualities, i));
            contribute(table, m, value, source_chieftain_enchantment, uint32_t(enchantment.row), 0);
        }
    }
}

// The unit's own card: its warband card, else the mission hand card it stands for.
const Card* own_card(const Unit& unit) {
    auto it = game_state.warband.find(unit.source_card_id);
    if (it != game_state.warband.end()) return &it->second;
    const auto& hand = game_state.mission_hand;
    if (unit.hand_index >= 0 && size_t(unit.hand_index) < hand.size()) return &hand[size_t(unit.hand_index)];
    return nullptr;
}

void add_card_attributes(AttributeTable& table, const SourceTarget& target, const Unit& unit) {
    const Card* card = own_card(unit);
    if (!card || card->kind != UnitOrTotem::unit) return;
    for (const CardAttributeRoll& entry : card->attributes) {
        if (entry.row < 0 || entry.row >= card_attribute_definition_count) continue;
        const auto& modifiers = game_content.card_attribute_definitions[size_t(entry.row)].modifiers;
        for (size_t i = 0; i < modifiers.size(); ++i) {
            const AttributeModifier& m = modifiers[i];
            if (!passes_filter(m, target)) continue;
            // A negative tier has no value, but the transform still sees its 0.
            const double raw = entry.tier < 0 ? (m.transform ? m.transform(0.0) : 0.0) : value_at(m, entry.tier);
            const double value = blend_modifier_roll(raw, m.roll_offset, quality_of(entry.qualities, i));
            contribute(table, m, value, source_card_attribute, uint32_t(entry.row), uint32_t(entry.tier));
        }
    }
}

void add_status_effects(AttributeTable& table, const Unit& unit) {
    for (const StatusEffect& effect : unit.status_effects)
        for (const AttributeModifier& m : effect.modifiers) {
            if (m.attribute < 0 || m.attribute >= attribute_kind_count) continue;
            contribute(table, m, value_at(m, 0), source_status_effect, effect.code, effect.stackable ? 1 : 0);
        }
}

void evaluate_contributed(AttributeTable& table) {
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind)
        if (!table[size_t(kind)].contributions.empty()) evaluate_attribute(table[size_t(kind)], kind);
}

// A totem unit's reach depends on the totem kind it stands for.
double totem_reach_base(int32_t totem_kind, double definition_base) {
    switch (totem_kind) {
        case totem_wolf: case totem_jade_snake: case totem_bear: case totem_jade_eagle: case totem_silver_idol:
            return 100;
        case totem_iron_snake: case totem_drake: return 200;
        case totem_amber_drake: return 300;
        case totem_amethyst_idol: return 160;
        case totem_cobalt_drake: return 140;
        default: return definition_base;
    }
}

void recompute_units_of(UnitMap& units, bool dirty_only) {
    for (auto& [id, unit] : units)
        if (!dirty_only || unit.attributes_dirty) recompute_unit_attributes(unit);
}

}  // namespace

void recompute_player_attributes() {
    AttributeTable& table = game_state.player_attributes;
    const SourceTarget target = player_target();
    reset_player_attribute_bases(table);
    add_chieftain_enchantments(table, target);
    add_upgrade_levels(table, target);
    add_prestige_tree(table, target);
    add_totem_cards(table, target);
    add_trials(table, target);
    evaluate_contributed(table);
}

void recompute_unit_attributes(Unit& unit) {
    AttributeTable& table = unit.attributes;
    const SourceTarget target = unit_target(unit.definition);
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        double base = definition ? definition->base_values[size_t(kind)] : 0.0;
        if (kind == attribute_totem_radius_and_range && definition && definition->kind == unit_kind_totem)
            base = totem_reach_base(unit.variant, base);
        AttributeValue& record = table[size_t(kind)];
        record.contributions.clear();
        record.base = base;
        record.value = base;
        evaluate_attribute(record, kind);
    }
    add_chieftain_enchantments(table, target);
    add_upgrade_levels(table, target);
    add_prestige_tree(table, target);
    add_totem_cards(table, target);
    add_trials(table, target);
    add_card_attributes(table, target, unit);
    add_status_effects(table, unit);
    evaluate_contributed(table);
    unit.attributes_dirty = false;
}

// Whether a unit was marked since the last walk of the marked units. A
// unit's flag is only ever set through mark_attributes_dirty, and the walk
// rebuilds every flagged unit of both maps, so without a mark since, the walk
// would find none: skipping it changes nothing, and saves the tick walks of
// both maps that mostly find nothing to do.
namespace {
bool units_marked = false;
}  // namespace

void recompute_all_units() {
    recompute_units_of(game_state.battle_units, true);
    recompute_units_of(game_state.camp_units, true);
}

void mark_attributes_dirty(Unit& unit) {
    unit.attributes_dirty = true;
    units_marked = true;
}

void recompute_marked_units() {
    if (!units_marked) return;
    units_marked = false;
    recompute_all_units();
}

void recompute_all_attributes() {
    recompute_player_attributes();
    recompute_units_of(game_state.battle_units, false);
    recompute_units_of(game_state.camp_units, false);
}
