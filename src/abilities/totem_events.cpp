/*
 * Moves queued totem events into one shared schedule and runs them as their delays pass. Delays
 * count from the entry before, and the totem and source are looked up by id only when an entry
 * comes due, so a totem removed meanwhile is skipped. The lists of placed totems are rebuilt from
 * the units here too, and the cooldown gate reads them.
 */
#include "abilities/totem_events.h"

#include "abilities/totem_triggers.h"
#include "battle/units/attribute_sources.h"
#include "state/game_state.h"

namespace {

Unit* find_unit(int64_t id) {
    if (id == 0) return nullptr;
    auto it = game_state.battle_units.find(id);
    return it == game_state.battle_units.end() ? nullptr : &it->second;
}

}  // namespace

void rebuild_totem_lists() {
    GameState& g = game_state;
    for (std::vector<int64_t>& list : g.placed_totems) list.clear();
    for (const auto& [id, unit] : g.battle_units)
        if (unit.kind == UnitOrTotem::totem && unit.alive && !unit.dying && unit.variant >= 0 && unit.variant < totem_kind_count)
            g.placed_totems[size_t(unit.variant)].push_back(id);
}

void process_totem_events(double dt) {
    GameState& g = game_state;
    while (!g.totem_event_queue.empty()) {
        const TotemEvent& copy = g.totem_event_queue.front();
        if (copy.to_front)
            g.totem_schedule.push_front(copy);
        else
            g.totem_schedule.push_back(copy);
        g.totem_event_queue.pop_front();
    }
    double left = dt;
    while (!g.totem_schedule.empty()) {
        TotemEvent& front = g.totem_schedule.front();
        // With delays 0, 0.25 and 0.25 and a dt of 0.3, the first two run and the third is left
        // with 0.2.
        if (front.delay > left) {
            front.delay -= left;
            break;
        }
        left -= front.delay;
        // Copied before the pop, which ends the life of the element front refers to.
        const TotemEvent entry = front;
        g.totem_schedule.pop_front();
        // Effects only queue new events, which wait for the next call.
        Unit* totem = find_unit(entry.totem_id);
        if (totem && entry.kind < totem_kind_count)
            run_totem_effect(entry.kind, *totem, find_unit(entry.source_id), entry.amount, entry.x, entry.y);
        recompute_all_units();
    }
}

bool totem_cooldown_gate(TotemKind kind, double cooldown, float& timer) {
    if (timer > 0 || kind < 0 || kind >= totem_kind_count) return false;
    for (int64_t id : game_state.placed_totems[kind]) {
        const Unit* totem = find_unit(id);
        if (!totem) continue;
        // An efficiency of 0.25 turns a cooldown of 5 s into 4 s.
        timer = float(cooldown / (totem->attributes[attribute_totem_cooldown_efficiency].value + 1));
        return true;
    }
    return false;
}
