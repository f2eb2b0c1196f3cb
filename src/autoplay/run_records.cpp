/*
 * Turns battle ends, purchases and game state into the entries of current_run. A battle end is
 * counted first, then its event is appended, the farming state is settled and a balance point is
 * added if there was progress. The farming flags set here steer more than the report: they decide
 * whether a win moves the run on, and the auto-player's purchases clear them. Balance points are
 * measured on units built for the purpose, not on those in battle.
 */
#include "autoplay/run_records.h"

#include <algorithm>

#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/frame_driver.h"
#include "platform/strings.h"
#include "progression/progression_services.h"
#include "progression/session_actions.h"
#include "progression/upgrades.h"
#include "progression/upgrades.h"
#include "state/game_state.h"

RunRecord current_run;

namespace {

// The upgrade rows every unit type shares (berserk-wrath, bloodspite,
// iron-will, vitality-infusion, glyph-of-fortitude, mauling-plate-shoulders,
// imbued-insignia, hardened-hides): left out of a native strength.
constexpr uint32_t shared_unit_upgrade_rows[] = {5, 6, 7, 8, 9, 37, 41, 42};
// The order is that of UnitBalance::models: damage, health, attack speed.
constexpr int32_t modelled_attributes[3] = {attribute_damage, attribute_health, attribute_attack_speed};

bool from_shared_unit_upgrade(const AttributeContribution& contribution) {
    // The source is tested as well as the index, since another kind of source may use the same
    // number.
    return contribution.source == source_unit_upgrade &&
           std::find(std::begin(shared_unit_upgrade_rows), std::end(shared_unit_upgrade_rows),
                     contribution.source_index) != std::end(shared_unit_upgrade_rows);
}

UnitBalance make_unit_balance(int32_t index, const UnitDefinition& definition) {
    // A throwaway unit: it is initialised, given its type and then computed, in that order,
    // because the attributes depend on the definition. The table is a reference into it.
    Unit unit;
    init_unit_record(unit);
    unit.definition = uint32_t(index);
    recompute_unit_attributes(unit);
    const AttributeTable& table = unit.attributes;

    UnitBalance balance;
    balance.definition = index;
    balance.unlocked = is_unit_kind_unlocked(definition.kind);
    balance.damage = table[attribute_damage].value;
    balance.health = table[attribute_health].value;
    balance.attack_speed = table[attribute_attack_speed].value;
    balance.power_cost = table[attribute_power_cost].value;
    if (definition.kind == unit_kind_catapult || definition.kind == unit_kind_troll)
        balance.native_sustained_damage = native_sustained_damage(table);
    for (size_t i = 0; i < 3; ++i) balance.models[i] = make_attribute_model(table, modelled_attributes[i]);
    return balance;
}

// The counting every battle end does, whatever the kind of level.
void count_battle() {
    RunRecord& run = current_run;
    const GameState& g = game_state;
    run.battles += 1;
    // The flag still describes the battle that has just ended, so the callers change it only after
    // count_battle. The clamp keeps farming time from shrinking if battle_time has gone back.
    if (run.farmed_last_battle) {
        run.farming_battles += 1;
        run.farming_time += std::max(0.0, g.battle_time - run.last_battle_time);
    }
    run.last_battle_time = g.battle_time;
    // Battles at the same highest level count 1, 2, 3 and so on; a new highest level starts again
    // at 1. auto_prestige reads this as its sign of a stall.
    run.battles_at_level = run.streak_level == g.max_level ? run.battles_at_level + 1 : 1;
    run.streak_level = g.max_level;
}

// A lost battle holds the run on its level until enough purchases are made:
// eight after a boss level, one otherwise. A loss while farming keeps the
// stretch that is running.
void start_farming(int32_t lost_level) {
    RunRecord& run = current_run;
    // A loss on level 20 asks for 8 purchases, one on level 21 for 1. Within a running stretch
    // neither the count nor the target is touched.
    if (!run.farming) {
        run.farming_purchase_count = 0;
        run.farming_purchase_target = lost_level % 10 == 0 ? 8 : 1;
    }
    run.farming = true;
    run.farmed_last_battle = true;
}

// An event without the warband; the callers add it when it is to be carried.
BattleEvent make_event(int32_t level, int32_t battle_level, bool won) {
    RunRecord& run = current_run;
    const GameState& g = game_state;
    BattleEvent event;
    // The totals are read as they stand, so a battle must be counted before its event is made.
    event.time = g.battle_time;
    event.level = level;
    event.historic_gold_text = format_number_short(g.run_gold, 2);
    event.battles = run.battles;
    event.battle_level = battle_level;
    event.player_victory = won;
    event.farming_battles = run.farming_battles;
    event.farming_time = run.farming_time;
    event.farming_purchases = run.farming_purchases;
    return event;
}

// Appends a battle's event; it carries the warband when the cards changed
// since the last event that did.
void append_battle_event(int32_t level, int32_t battle_level, bool won, double boss_health,
                         double boss_max_health) {
    RunRecord& run = current_run;
    BattleEvent event = make_event(level, battle_level, won);
    // The warband is copied only after a change, which keeps the other events small; a reader
    // carries the last copy forward.
    if (run.cards_changed) event.cards = game_state.warband;
    run.cards_changed = false;
    event.boss_health_before_final_tick = boss_health;
    event.boss_max_health_before_final_tick = boss_max_health;
    run.battle_events.push_back(std::move(event));
}

}  // namespace

AttributeModel make_attribute_model(const AttributeTable& table, int32_t kind) {
    const AttributeValue& record = table[size_t(kind)];
    AttributeModel model;
    model.base = record.base;
    // Additive kinds are summed, multipliers multiplied. Base 10, pre 2, gain 0.5, extra 2 and
    // post 3 stand for (10 + 2) x 1.5 x 2 + 3 = 39.
    for (const AttributeContribution& c : record.contributions) {
        switch (c.operation) {
            case modifier_flat: model.post += c.value; break;
            case modifier_add_to_base: model.pre += c.value; break;
            case modifier_percent: model.gain += c.value; break;
            case modifier_multiplier: model.extra *= c.value; break;
            default: break;
        }
    }
    // Rounding is only noted here; the model's numbers stay unrounded.
    model.round = game_content.attribute_info_table[size_t(kind)].round_to_integer != 0;
    return model;
}

double native_sustained_damage(const AttributeTable& table) {
    double product = 1;
    for (int32_t kind : modelled_attributes) {
        // Works on a copy, so dropping contributions leaves the unit's own table whole.
        AttributeValue copy = table[size_t(kind)];
        std::erase_if(copy.contributions, from_shared_unit_upgrade);
        product *= evaluate_attribute(copy, kind);
    }
    return product;
}

BalancePoint make_balance_point() {
    const GameState& g = game_state;
    BalancePoint point;
    point.level = g.max_level;
    point.prestige = g.prestige_count;
    point.time = g.battle_time;
    point.historic_gold = g.run_gold;
    point.blight = g.blight;
    for (size_t node = 0; node < g.prestige_purchases.size(); ++node)
        if (g.prestige_purchases[node].bought != 0) point.blight_nodes.push_back(uint32_t(node));
    point.upgrade_levels = g.upgrade_levels;
    const auto& definitions = game_content.unit_definitions;
    for (int32_t i = 0; i < int32_t(definitions.size()) && i < unit_definition_count; ++i) {
        const UnitDefinition& definition = definitions[size_t(i)];
        // Cursed types never join a warband by a draw, so they tell nothing of the balance.
        if (!(definition.tags & unit_tag_player_side) || !definition.listed || definition.rarity > rarity_legendary)
            continue;
        // The index kept is the one in the definitions table; skipped types make it differ from
        // the place in point.units.
        point.units.push_back(make_unit_balance(i, definition));
    }
    return point;
}

void record_balance_snapshot(bool forced) {
    RunRecord& run = current_run;
    const GameState& g = game_state;
    if (!forced && !run.balance_points.empty()) {
        const BalancePoint& last = run.balance_points.back();
        // After a point at level 30, level 30 adds nothing and level 31 does. A rebirth adds one
        // even though its level may be lower.
        if (last.prestige == g.prestige_count && last.level >= g.max_level) return;
    }
    run.balance_points.push_back(make_balance_point());
}

void log_run_event(const std::string& message, const std::string& color) {
    current_run.log.push_back({game_state.battle_time, message, color});
}

bool buy_upgrade_logged(uint32_t row, const std::string& prefix, const std::string& cost_text,
                        const std::string& color) {
    GameState& g = game_state;
    if (row >= g.upgrade_levels.size() || row >= game_content.upgrade_definitions.size()) return false;
    // The level before and after decides whether the purchase went through, so a refusal is
    // neither logged nor recorded.
    const uint32_t before = g.upgrade_levels[row];
    buy_upgrade(row);
    const uint32_t after = g.upgrade_levels[row];
    if (after <= before) return false;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];
    std::string message = prefix + " Bought " + definition.key + " level " + std::to_string(after);
    if (!cost_text.empty()) message += " for " + cost_text;
    log_run_event(message, color);
    for (const AttributeModifier& m : definition.modifiers) {
        if (m.attribute == attribute_health || m.attribute == attribute_damage || m.attribute == attribute_attack_speed) {
            // One point is enough for the row, however many of its modifiers match.
            record_balance_snapshot(true);
            break;
        }
    }
    return true;
}

void record_level_result(bool won) {
    if (updates_per_frame == 0) return;
    RunRecord& run = current_run;
    GameState& g = game_state;
    const double boss_health = won ? 0 : run.boss_health;
    const double boss_max_health = won ? 0 : run.boss_max_health;
    count_battle();
    // Kept because go_to_level changes the current level, while the event and the farming target
    // need the level fought.
    const int32_t fought = g.current_level;
    if (!won) {
        // Step back one level, two when that would land on a boss level.
        int32_t target = std::max(fought - 1, 1);
        // A loss on 21 would land on 20, so it goes to 19; a loss on 20 goes to 19 as well, and a
        // loss on 1 stays on 1.
        if (target > 1 && target % 10 == 0) target = fought - 2;
        session_actions.go_to_level(target);
        // Comes after go_to_level, so the event names the level the run goes on with.
        append_battle_event(g.current_level, fought, false, boss_health, boss_max_health);
        start_farming(fought);
    } else {
        // A win while farming repeats the level. If purchases ended the stretch during the battle,
        // the win moves the run on.
        append_battle_event(run.farming ? fought : fought + 1, fought, true, 0, 0);
        run.farmed_last_battle = run.farming;
    }
    record_balance_snapshot(false);
}

void record_warpath_result(bool won, int32_t level) {
    if (updates_per_frame == 0) return;
    RunRecord& run = current_run;
    const double boss_health = won ? 0 : run.boss_health;
    const double boss_max_health = won ? 0 : run.boss_max_health;
    count_battle();
    // A loss stays on the same level here, with no step back; a win advances only when no farming
    // is under way.
    int32_t next = level;
    if (!won) {
        start_farming(level);
    } else {
        run.farmed_last_battle = run.farming;
        if (!run.farming) next = level + 1;
    }
    append_battle_event(next, level, won, boss_health, boss_max_health);
    record_balance_snapshot(false);
}

void append_closing_event() {
    // No battle fought (level 0), none won.
    BattleEvent event = make_event(game_state.current_level, 0, false);
    // Set directly, without looking at cards_changed, so the record ends with the full warband.
    event.cards = game_state.warband;
    current_run.battle_events.push_back(std::move(event));
}
