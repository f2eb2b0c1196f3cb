/*
 * Builds attribute tables out of their sources and checks both the totals and the record each
 * source leaves behind. The tests put modifiers into game_content and ownership into game_state
 * (levels, marks, cards, purchases), then call recompute_player_attributes and read value and
 * contributions from the player's table. Units get their tables from spawning, or from a recompute
 * after the test has changed them by hand. Several tests go on changing the same global state
 * between recomputes, so later totals can contain what earlier steps left in place.
 */
#include <gtest/gtest.h>

#include "battle/units/attribute_sources.h"

namespace {

// Each default is checked by its key name, so a default written against the
// wrong kind number shows up here rather than as an odd battle.
TEST(PlayerAttributeBases, DefaultsSitOnTheirNamedKinds) {
    // A row pairs a key name with the exact double expected as its base. The comparison is
    // EXPECT_EQ, without tolerance.
    struct Case {
        const char* name;
        double value;
    };
    // The three card chances are written as double(0.15f) and so on because the expected base is
    // the float widened to double. A plain 0.15 is a different double and would fail the exact
    // comparison.
    const Case cases[] = {
        {"power", 5}, {"spell-damage-multiplier", 1}, {"spell-regeneration-speed", 1},
        {"inferno-fire-rate", 2}, {"player-fireball-damage", 10},
        {"player-fireball-attack-speed", 1}, {"fireball-hit-enemy-units", 1},
        {"demonic-exactor-pickup-range", 20}, {"demonic-exactor-movement-speed", 80},
        {"blight-gain-multiplier", 1}, {"rare-chance-per-card-draw", double(0.15f)},
        {"epic-chance-per-card-draw", double(0.07f)},
        {"legendary-chance-per-card-draw", double(0.03f)}, {"draw-card-count", 3},
        {"gold-gain", 1}, {"upgrade-cost", 1}, {"spawn-unit-multiplier", 1},
        {"critical-gold-drop-multiplier", 5}, {"high-shaman-upgrades-enhanced", 1},
        {"defensive-upgrades-enhanced", 1}, {"cursor-gold-pickup-range", 80},
        {"rage-stack-cap", 3}, {"card-reroll-cost", 0.25},
    };
    AttributeTable table;
    init_attribute_table(table);
    // Kind 0 is dirtied with a base and a contribution before the reset. An implementation that
    // wrote just the non-zero defaults would leave the 42 behind and fail the check on table[0]
    // below.
    table[0].base = 42;
    table[0].contributions.push_back({});
    reset_player_attribute_bases(table);

    int set_kinds = 0;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        EXPECT_TRUE(table[kind].contributions.empty()) << kind;
        // The reset has to leave value equal to base by itself, as no recompute runs between the
        // two.
        EXPECT_EQ(table[kind].base, table[kind].value) << kind;
        if (table[kind].base != 0) ++set_kinds;
        for (const Case& c : cases) {
            // The lookup goes from kind to row, so a row is compared only if its name is spelled
            // as attribute_name returns it.
            if (attribute_name(kind) == c.name) {
                EXPECT_EQ(table[kind].base, c.value) << c.name;
            }
        }
    }
    EXPECT_EQ(table[0].base, 0);
    // The 23 rows above name two of the seven "-upgrades-enhanced" kinds, so the count is 21
    // others + 7 = 28. A new non-zero default has to raise this number even if it gets no row.
    EXPECT_EQ(set_kinds, 28);  // the seven "-upgrades-enhanced" kinds count one each
}

}  // namespace

#include "battle/units/status_effects.h"
#include "battle_fixture.h"

namespace {

using AttributeSources = BattleFixture;

// Builds a modifier in one expression. The values are indexed by level or tier, and spread lands
// in roll_offset, which matters where a source carries a quality roll. Kind and tags together form
// the filter that UpgradeLevelsAndTheFilter explores.
AttributeModifier modifier(int32_t kind, uint32_t tags, int32_t attribute, int32_t operation,
                           std::vector<double> values, double spread = 0) {
    AttributeModifier m;
    m.target_kind = kind;
    m.target_tags = tags;
    m.attribute = attribute;
    m.operation = operation;
    m.values = std::move(values);
    m.roll_offset = spread;
    return m;
}

TEST_F(AttributeSources, PlayerWithoutPurchasesHasTheDefaults) {
    // A stale base is planted first: the recompute must start from the defaults and not add to
    // whatever the table held.
    game_state.player_attributes[attribute_damage].base = 9;
    recompute_player_attributes();
    AttributeTable defaults;
    reset_player_attribute_bases(defaults);
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        EXPECT_EQ(game_state.player_attributes[kind].value, defaults[kind].value) << kind;
        EXPECT_TRUE(game_state.player_attributes[kind].contributions.empty()) << kind;
    }
    EXPECT_EQ(game_state.player_attributes[attribute_power].value, 5);
    EXPECT_EQ(game_state.player_attributes[attribute_rage_stack_cap].value, 3);
}

// One upgrade at level 4 carries five modifiers that differ in kind and tag mask, and the player
// and three units show whom each one reaches. Units 2 and 3 share one tag each with unit 1 yet get
// nothing from the masked modifiers, so a mask has to match whole and not in part.
TEST_F(AttributeSources, UpgradeLevelsAndTheFilter) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_player_side | unit_tag_fighter);
    define_unit(2, unit_kind_shaman, unit_tag_player_side | unit_tag_spellcaster);
    define_unit(3, unit_kind_peasant, unit_tag_enemy | unit_tag_fighter);
    game_content.upgrade_definitions[4].modifiers = {
        modifier(unit_kind_player, 0, attribute_double_chest_chance, modifier_flat, {1, 2}),
        // Kind 1 reaches the player whatever the mask, units only through the mask.
        modifier(unit_kind_player, 0x1001, attribute_critical_gold_drop_chance, modifier_flat, {1}),
        modifier(0, 0x1001, attribute_damage, modifier_flat, {1, 2}),
        modifier(unit_kind_shaman, 0, attribute_attack_range, modifier_flat, {3}),
        modifier(0, 0, attribute_health, modifier_flat, {50}),  // reaches nobody
    };
    // Levels add up, and a level past the end of the list repeats its last value. {1, 2} at level
    // 4 therefore gives 1 + 2 + 2 + 2 = 7, and a single {3} gives 12.
    game_state.upgrade_levels[4] = 4;
    recompute_player_attributes();
    const AttributeTable& player = game_state.player_attributes;
    EXPECT_EQ(player[attribute_double_chest_chance].value, 1 + 2 + 2 + 2);
    // Contributions are kept per level in rising order and numbered from zero, so the fourth level
    // is entry 3 with source_level 3.
    EXPECT_EQ(player[attribute_double_chest_chance].contributions[3].source_level, 3u);
    EXPECT_EQ(player[attribute_double_chest_chance].contributions[3].source, source_player_upgrade);
    EXPECT_EQ(player[attribute_critical_gold_drop_chance].value, 4);
    // A modifier of kind 0 goes by tags alone and passes the player by, though the same mask
    // reaches unit 1.
    EXPECT_EQ(player[attribute_damage].value, 0);
    EXPECT_EQ(player[attribute_health].value, 0);

    struct Case {
        uint32_t definition;
        // Unit 1 has damage 10 + 7 = 17 and gold chance 4 x 1. The shaman has range 4 x 3 = 12
        // from the modifier that names its kind with an empty mask. The peasant keeps its bases.
        double damage, range, gold_chance;
    } cases[] = {{1, 17, 0, 4}, {2, 10, 12, 0}, {3, 10, 0, 0}};
    for (const Case& c : cases) {
        // No recompute is called here: the spawn itself has to fill the unit's table from the
        // current upgrade levels.
        Unit& unit = spawn_battle_unit(c.definition, 0, 0, 0, 1);
        EXPECT_EQ(unit.attributes[attribute_damage].value, c.damage) << c.definition;
        EXPECT_EQ(unit.attributes[attribute_attack_range].value, c.range) << c.definition;
        EXPECT_EQ(unit.attributes[attribute_critical_gold_drop_chance].value, c.gold_chance) << c.definition;
        EXPECT_EQ(unit.attributes[attribute_health].value, 100) << c.definition;
        EXPECT_EQ(unit.attributes[attribute_double_chest_chance].value, 0) << c.definition;
    }
}

// Runs three sources one after another on a single game state. The trial mark set at the start
// stays set to the end, so its reward of 0.5 is still part of the last total.
TEST_F(AttributeSources, TrialsChieftainAndTotemCards) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_player_side);
    TrialDefinition& trial = game_content.trial_definitions[trial_chibi_swarm];
    trial.rewards = {modifier(unit_kind_player, 0, attribute_double_chest_chance, modifier_flat, {0.5})};
    trial.restrictions = {modifier(unit_kind_player, 0, attribute_power, modifier_flat, {-2})};
    // The mark is what grants the rewards outside a trial. The restrictions stay out then, as they
    // belong to the running trial.
    game_state.trial_marks[trial_chibi_swarm] = true;
    recompute_player_attributes();
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].value, 0.5);
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].contributions[0].source, source_trial);
    game_state.session_mode = SessionMode::trial;
    // With the trial running the two lists swap roles: the restriction takes power to 5 - 2 = 3
    // and the reward is held back.
    game_state.trial_index = trial_chibi_swarm;
    recompute_player_attributes();
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].value, 0);  // the reward waits
    EXPECT_EQ(game_state.player_attributes[attribute_power].value, 3);
    // The mode is still trial here, so this covers a trial session with no trial chosen: the
    // restriction must be gone.
    game_state.trial_index = trial_none;
    recompute_player_attributes();
    EXPECT_EQ(game_state.player_attributes[attribute_power].value, 5);
    game_state.session_mode = SessionMode::normal;

    // value 20, spread -10: quality 1 gives 20, 0.5 gives 15, 0 gives 10.
    game_content.enchantment_definitions[3].modifiers = {
        modifier(unit_kind_player, 0, attribute_cursor_gold_pickup_range, modifier_flat, {20}, -10),
        modifier(unit_kind_player, 0, attribute_power, modifier_flat, {20}, 0)};
    game_state.chieftain.present = true;
    // Enchantment 3 with one quality for each of its two modifiers, in the same order.
    game_state.chieftain.enchantments = {{3, {0.5, 0.5}}};
    recompute_player_attributes();
    EXPECT_EQ(game_state.player_attributes[attribute_cursor_gold_pickup_range].value, 80);  // not sacrificed
    game_state.chieftain.enchantments_active = true;
    recompute_player_attributes();
    // The amount is value + spread x (1 - quality) = 20 - 10 x 0.5 = 15, on top of the default 80.
    EXPECT_EQ(game_state.player_attributes[attribute_cursor_gold_pickup_range].value, 95);
    EXPECT_EQ(game_state.player_attributes[attribute_power].value, 25);  // no spread: quality ignored
    EXPECT_EQ(game_state.player_attributes[attribute_power].contributions[0].source, source_chieftain_enchantment);

    ContentDefinition& totem = game_content.totem_definitions[7];
    // The tier indexes the value list from zero, so tier 2 picks 3 out of {1, 2, 3, 4}. It is
    // picked alone and not summed with the lower entries, unlike upgrade levels.
    totem.tier = 2;
    totem.modifiers = {modifier(unit_kind_player, 0, attribute_double_chest_chance, modifier_flat, {1, 2, 3, 4})};
    Card card;
    card.kind = UnitOrTotem::totem;
    card.variant = 7;
    card.active = true;
    add_warband_card(game_state.warband, card);
    // The same totem goes in a second time, inactive. If it counted too, the total below would be
    // 6.5.
    card.active = false;
    add_warband_card(game_state.warband, card);
    recompute_player_attributes();
    // 3 from the active card plus the 0.5 trial reward. The card's contribution comes first, so
    // totem cards are gathered before trials.
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].value, 3.5);  // the rarity's value 3
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].contributions[0].source,
              source_player_totem_card);
}

TEST_F(AttributeSources, PrestigeNodesAddTheirLevels) {
    game_content.upgrade_definitions[10].modifiers = {
        modifier(unit_kind_player, 0, attribute_double_chest_chance, modifier_flat, {1, 2, 4}),
        modifier(unit_kind_player, 0, attribute_trials, modifier_flat, {1})};  // an on/off kind
    game_content.prestige_tree_nodes.assign(3, PrestigeTreeNode{});
    // All three nodes share one upgrade row and differ in variant alone. A bought node of variant
    // v grants levels 0 to v, so variant 2 gives three contributions.
    for (size_t i = 0; i < 3; ++i) game_content.prestige_tree_nodes[i].upgrade_row = 10;
    game_content.prestige_tree_nodes[0].variant = 2;
    game_content.prestige_tree_nodes[2].variant = 1;
    // Purchases run parallel to the nodes: here just the first node is bought.
    game_state.prestige_purchases = {{1}, {0}, {0}};
    recompute_player_attributes();
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].contributions.size(), 3u);
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].value, 1 + 2 + 4);
    game_state.prestige_purchases = {{1}, {1}, {1}};
    recompute_player_attributes();
    // Ordinary kinds add every node's levels; an unlock kind counts each level once.
    EXPECT_EQ(game_state.player_attributes[attribute_double_chest_chance].value, 7 + 1 + (1 + 2));
    // The three nodes offer 3 + 1 + 2 = 6 levels, but they cover the distinct levels 0, 1 and 2,
    // hence three contributions.
    EXPECT_EQ(game_state.player_attributes[attribute_trials].contributions.size(), 3u);
}

TEST_F(AttributeSources, UnitBasesCardAttributesAndEffects) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_player_side).base_values[attribute_attack_speed] = 0.85;
    game_content.unit_definitions[1].base_values[attribute_health] = 100.5;
    UnitDefinition& totem = define_unit(25, unit_kind_totem, unit_tag_player_side | unit_tag_totem);
    totem.base_values[attribute_totem_radius_and_range] = 120;
    // Variant 5 ends at the definition's own 120, while the other three variants replace it with a
    // reach of their own.
    for (auto [variant, reach] : {std::pair{21, 300.0}, {4, 200.0}, {32, 140.0}, {5, 120.0}}) {
        Unit unit;
        unit.kind = UnitOrTotem::totem;
        unit.definition = 25;
        unit.variant = variant;
        recompute_unit_attributes(unit);
        EXPECT_EQ(unit.attributes[attribute_totem_radius_and_range].value, reach) << variant;
    }

    game_content.card_attribute_definitions[2].modifiers = {
        modifier(0, unit_tag_player_side, attribute_damage, modifier_percent, {0.1, 0.2, 0.3}, -0.1)};
    Card card;
    card.definition = 1;
    // Card attribute 2 at level 1 with quality 0. The level picks 0.2 alone, and the zero quality
    // applies the whole spread of -0.1, which leaves 0.1.
    card.attributes = {{2, 1, {0.0}}};
    const int64_t card_id = add_warband_card(game_state.warband, card).id;
    Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
    EXPECT_EQ(unit.attributes[attribute_health].value, 101);  // an integral base rounds
    EXPECT_EQ(unit.attributes[attribute_attack_speed].value, 0.85);
    EXPECT_EQ(unit.attributes[attribute_damage].value, 10);
    // The link to the card is made after the spawn, which is why damage was still the bare 10
    // above.
    unit.source_card_id = card_id;
    StatusEffect effect;
    effect.code = effect_protection;
    // Kind 0 with an empty mask reaches nobody when an upgrade carries it. On a status effect it
    // still doubles the damage, as the effect works on its bearer without that filter.
    effect.modifiers = {modifier(0, 0, attribute_damage, modifier_multiplier, {2})};
    unit.status_effects.push_back(effect);
    // The fields were changed directly, so the test raises the flag itself. The recompute has to
    // clear it again.
    unit.attributes_dirty = true;
    recompute_all_units();
    EXPECT_FALSE(unit.attributes_dirty);
    EXPECT_EQ(unit.attributes[attribute_damage].value, 22);  // 10 x (1 + 0.2 - 0.1) x 2
    const auto& contributions = unit.attributes[attribute_damage].contributions;
    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(contributions.size(), 2u);
    EXPECT_EQ(contributions[0].source, source_card_attribute);
    EXPECT_EQ(contributions[0].source_level, 1u);
    EXPECT_EQ(contributions[1].source, source_status_effect);
    // For a status effect source_index holds the effect's code, not its place in the unit's list.
    EXPECT_EQ(contributions[1].source_index, effect_protection);
}

}  // namespace
