/*
 * Damage is added to the current row and to the matching running total at once, so reading a total
 * needs no walk over the ring. update_battle_statistics moves the row index with battle time and
 * empties the row it lands on, which takes that row's old damage off the totals. Each total
 * therefore stays the sum of its rows, apart from rounding, as long as both are changed together.
 */
#include "battle/presentation/dps_meter_data.h"

#include <algorithm>

#include "battle/units/units.h"
#include "platform/settings.h"
#include "state/game_state.h"

namespace {

// Moves a row value off its total: only values above 0 count.
void take_off(double& row_value, double& total) {
    // Clearing the entry keeps it from being subtracted twice; the floor of 0 absorbs rounding
    // left from many additions and subtractions.
    if (row_value > 0) {
        total = std::max(0.0, total - row_value);
        row_value = 0;
    }
}

}  // namespace

void reset_battle_statistics() {
    BattleStatistics& s = game_state.battle_statistics;
    init_battle_statistics(s);
    // Set after the init call, which would otherwise be free to overwrite them.
    s.start_time = game_state.battle_time;
    s.row_time = game_state.battle_time;
    s.active = settings_options.show_dps_meter != 0;
}

void roll_battle_statistics(int32_t row) {
    if (row < 0 || row >= battle_statistics_row_count) return;
    BattleStatistics& s = game_state.battle_statistics;
    BattleStatisticsRow& r = s.rows[size_t(row)];
    for (int side = 0; side < statistics_side_count; ++side) {
        // Starts past unit_kind_none, since recording refuses that kind and its entry gets no
        // damage.
        for (int kind = unit_kind_none + 1; kind < unit_kind_count; ++kind)
            take_off(r.damage.by_unit_kind[side][kind], s.totals.by_unit_kind[side][kind]);
        for (int kind = 0; kind < totem_kind_count; ++kind)
            take_off(r.damage.by_totem_kind[side][kind], s.totals.by_totem_kind[side][kind]);
    }
    take_off(r.player, s.player_total);
}

void update_battle_statistics() {
    BattleStatistics& s = game_state.battle_statistics;
    const double now = game_state.battle_time;
    if (settings_options.show_dps_meter == 0) {
        if (s.active) reset_battle_statistics();
        return;
    }
    // A row time after now follows a session reset of battle_time; 3 s or
    // more behind it, every row is stale: both start the ring afresh.
    if (!s.active || s.row_time > now || now - s.row_time >= 3.0) {
        reset_battle_statistics();
        return;
    }
    // The step is fixed, so the remainder carries over: a gap of 0.5 s moves three rows and leaves
    // 0.05 s. The index moves first because the next row in the ring is the oldest.
    while (now - s.row_time >= battle_statistics_row_seconds) {
        s.row_index = (s.row_index + 1) % battle_statistics_row_count;
        s.row_time += battle_statistics_row_seconds;
        roll_battle_statistics(s.row_index);
    }
}

void record_battle_damage(double dealt, int64_t statistics_source_id, int64_t attacker_id,
                          StatisticsSlot statistics_slot) {
    // Written as a negated test so that a NaN is turned away along with 0 and negative amounts.
    if (settings_options.show_dps_meter == 0 || !(dealt > 0)) return;
    BattleStatistics& s = game_state.battle_statistics;
    BattleStatisticsRow& row = s.rows[size_t(std::clamp(s.row_index, 0, battle_statistics_row_count - 1))];
    // Handled before the unit lookup, as this damage needs no source unit.
    if (statistics_slot == fireball_statistics_slot) {
        row.player += dealt;
        s.player_total += dealt;
        return;
    }
    const int64_t source_id = statistics_source_id != 0 ? statistics_source_id : attacker_id;
    const auto found = game_state.battle_units.find(source_id);
    if (found == game_state.battle_units.end()) return;
    const Unit& source = found->second;
    const UnitDefinition* definition = find_unit_definition(source.definition);
    if (!definition) return;
    int side;
    // The enemy tag is tested first, so a unit carrying both tags is credited to the enemy side.
    if (definition->tags & unit_tag_enemy) side = statistics_enemy_side;
    else if (definition->tags & unit_tag_player_side) side = statistics_player_side;
    else return;
    const int32_t kind = definition->kind;
    if (kind <= unit_kind_none || kind >= unit_kind_count) return;
    // A totem whose variant is out of range is credited under its unit kind instead of indexing
    // past the array.
    if (source.kind == UnitOrTotem::totem && source.variant >= 0 && source.variant < totem_kind_count) {
        row.damage.by_totem_kind[side][source.variant] += dealt;
        s.totals.by_totem_kind[side][source.variant] += dealt;
    } else {
        row.damage.by_unit_kind[side][kind] += dealt;
        s.totals.by_unit_kind[side][kind] += dealt;
    }
}

double battle_damage_per_second(double total) {
    const double seconds = game_state.battle_time - game_state.battle_statistics.start_time;
    // A total of 300 gives 300 after 1 s and 100 after 10 s; the lower bound prevents a division
    // by 0 right after a reset.
    return total / std::clamp(seconds, 0.001, 3.0);
}
