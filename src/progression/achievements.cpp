/*
 * Checks battle state and events against achievement conditions and passes those met to the store.
 * check_progress_achievements advances battle_time, and the handlers for deaths, spells, revivals,
 * ruptures and totems stamp their events with that clock through add_to_window, so time spans
 * follow the dt passed in, not real time. The shared record is game_state.achievement_stats; clock
 * and event windows must be reset together, because events from an earlier battle would carry
 * times ahead of a clock restarted at 0.
 */
#include "progression/achievements.h"

#include <algorithm>

#include "battle/units/targeting.h"
#include "content/game_content.h"
#include "platform/store.h"
#include "progression/trials.h"
#include "state/game_state.h"

namespace {

// Indexed by AchievementId, so the order must follow the enum: entry 20 is the boss within 10
// seconds. A missing name would leave a null pointer at the end.
constexpr const char* api_names[achievement_count] = {
    "ACH_WIN_FIRST_BATTLE",
    "ACH_DEFEAT_LEVEL_10_BOSS",
    "ACH_REACH_LEVEL_60",
    "ACH_DEFEAT_GRUB",
    "ACH_DEFEAT_SNAKE",
    "ACH_PERFORM_FIRST_DARK_REBIRTH",
    "ACH_PERFORM_10_DARK_REBIRTHS",
    "ACH_PURCHASE_FIRST_BLIGHT_TREE_NODE",
    "ACH_UNLOCK_EVERY_RECRUITABLE_UNIT",
    "ACH_WIN_WITH_ALL_UNIT_FAMILIES_ALIVE",
    "ACH_CATCH_10_ENEMIES_IN_BLACK_HOLE",
    "ACH_KILL_BOSS_WITH_FIREBALL",
    "ACH_DEFEAT_BOSS_WITHOUT_FIREBALLS_OR_SPELLS",
    "ACH_DEFEAT_BOSS_WITHOUT_ALLIED_DEATH",
    "ACH_WIN_WITH_ONE_ALLIED_UNIT_ALIVE",
    "ACH_CLEAR_10_DEATHLESS_WARPATH_WAVES",
    "ACH_KILL_100_BIRDS",
    "ACH_RECRUIT_FIRST_CHIEFTAIN",
    "ACH_COMPLETE_FIRST_TRIAL",
    "ACH_COMPLETE_EVERY_TRIAL",
    "ACH_DEFEAT_BOSS_WITHIN_10_SECONDS",
    "ACH_KILL_20_ENEMIES_IN_3_SECONDS",
    "ACH_USE_EVERY_SPELL_IN_5_SECONDS",
    "ACH_KILL_10_ENEMIES_WITH_FIREBALLS_IN_5_SECONDS",
    "ACH_RUPTURE_10_ENEMIES_IN_3_SECONDS",
    "ACH_ACTIVATE_4_TOTEMS_IN_3_SECONDS",
    "ACH_CLEAR_10_WARPATH_WAVES_IN_2_MINUTES",
    "ACH_REVIVE_3_ALLIES_IN_5_SECONDS",
};

bool any_prestige_node_bought(const GameState& g) {
    return std::any_of(g.prestige_purchases.begin(), g.prestige_purchases.end(),
                       [](const PrestigePurchase& p) { return p.bought != 0; });
}

// Every unit the level milestones unlock has its upgrade row above level 0.
bool every_recruitable_unit_unlocked(const GameState& g) {
    // A row outside upgrade_levels counts as not unlocked. With no milestones at all the result is
    // true.
    for (const LevelUnlockMilestone& m : game_content.level_unlock_milestones) {
        if (m.upgrade_row < 0 || size_t(m.upgrade_row) >= g.upgrade_levels.size() ||
            g.upgrade_levels[size_t(m.upgrade_row)] == 0)
            return false;
    }
    return true;
}

}  // namespace

const char* achievement_api_name(uint32_t id) { return id < achievement_count ? api_names[id] : nullptr; }

void unlock_achievement(uint32_t id) {
    if (id >= achievement_count || !stats_ready) return;
    bool achieved = false;
    // Conditions can hold tick after tick, so an achievement already achieved is left alone. A
    // failed query also ends here, and a later call tries again.
    if (!store_get_achievement(api_names[id], achieved) || achieved) return;
    // The store layer keeps the change unsaved until the next save stores
    // the statistics (or the layer shuts down).
    store_set_achievement(api_names[id]);
}

size_t add_to_window(const AchievementBattleStats& stats, AchievementWindow& window, double span, int64_t subject) {
    // Events arrive in clock order, so the oldest is in front and dropping stops at the first one
    // within the span. With span 3 and events at 1.0 and 2.5, adding one at 4.2 drops 1.0 (3.2 s
    // old) and returns 2.
    window.push_back({stats.battle_time, subject});
    while (!window.empty() && stats.battle_time - window.front().time > span) window.pop_front();
    return window.size();
}

void check_progress_achievements(double dt) {
    GameState& g = game_state;
    AchievementBattleStats& stats = g.achievement_stats;
    stats.battle_time += dt;
    if (g.warpath_active) stats.warpath_time += dt;
    // Only the first sighting sets the time; on_unit_death_achievements measures the 10 seconds
    // from it.
    if (!stats.boss_seen && battle_boss_census().live_boss) {
        stats.boss_seen = true;
        stats.boss_seen_time = stats.battle_time;
    }
    // Placed after the clocks and the boss sighting, since the event handlers rely on them in
    // other session modes too.
    if (g.session_mode != SessionMode::normal) return;

    const int32_t level = g.max_level;
    // The position in this array is the achievement id, 0 to 8, so the order must match the enum.
    // A max_level of 60 unlocks ids 0, 1 and 2.
    const bool conditions[] = {
        level > 1,   level > 10,  level >= 60, level > 100, level > 300, g.prestige_count > 0, g.prestige_count > 9,
        any_prestige_node_bought(g), every_recruitable_unit_unlocked(g),
    };
    for (uint32_t id = 0; id < std::size(conditions); ++id) {
        if (conditions[id]) unlock_achievement(id);
    }
    if (g.chieftain.present) unlock_achievement(achievement_first_chieftain);
    if (all_trials_completed(g)) unlock_achievement(achievement_every_trial);
}

void reset_achievement_battle_stats() {
    AchievementBattleStats& stats = game_state.achievement_stats;
    // The warpath clock runs across the warpath's waves.
    const double warpath_time = game_state.warpath_active ? stats.warpath_time : 0;
    // Clears clocks, flags and event windows in one go, which is why the warpath time is saved
    // first.
    stats = AchievementBattleStats{};
    stats.warpath_time = warpath_time;
}

void copy_achievement_battle_stats(AchievementBattleStats& destination, const AchievementBattleStats& source) {
    destination = source;
}

void check_battle_end_achievements(bool won) {
    if (!won) return;
    const GameState& g = game_state;
    const AchievementBattleStats& stats = g.achievement_stats;
    int32_t allies = 0;
    uint32_t families = 0;
    constexpr uint32_t all_families =
        unit_tag_fighter | unit_tag_spellcaster | unit_tag_creature | unit_tag_machine_of_war;
    for (const auto& [id, unit] : g.battle_units) {
        if (!unit_is_live(unit)) continue;
        const uint32_t tags = unit_tags(unit);
        if (!(tags & unit_tag_player_side)) continue;
        ++allies;
        families |= tags & all_families;
    }
    // Needs all four family tags among the living allies; one unit with several tags counts for
    // each of them.
    if (families == all_families) unlock_achievement(achievement_all_unit_families_alive);
    if (g.current_level > 100 && allies == 1) unlock_achievement(achievement_one_allied_unit_alive);
    // Levels 10, 20, 30 and so on count as boss levels. The first test keeps out level 0, which
    // the remainder alone would let in.
    if (g.current_level > 0 && g.current_level % 10 == 0) {
        if (!stats.fireball_used && !stats.spell_used) unlock_achievement(achievement_boss_without_fireballs_or_spells);
        if (!stats.allied_death) unlock_achievement(achievement_boss_without_allied_death);
    }
}

void log_achievement_event(int32_t spell_slot) {
    if (spell_slot < 0 || spell_slot >= spell_slot_count) return;
    AchievementBattleStats& stats = game_state.achievement_stats;
    stats.spell_used = true;
    add_to_window(stats, stats.spell_casts, 5.0, spell_slot);
    bool slots[spell_slot_count] = {};
    // Every stored subject passed the range check above, so the index is valid. Casts of slots 0,
    // 1 and 2 at 1.0, 3.0 and 5.5 s unlock; with the last at 6.5 s, slot 0 has already dropped
    // out.
    for (const AchievementEvent& cast : stats.spell_casts) slots[cast.subject] = true;
    if (std::all_of(std::begin(slots), std::end(slots), [](bool cast) { return cast; }))
        unlock_achievement(achievement_every_spell_in_5_seconds);
}

void on_unit_death_achievements(Unit& unit, bool by_fireball) {
    AchievementBattleStats& stats = game_state.achievement_stats;
    const uint32_t tags = unit_tags(unit);
    if (tags & unit_tag_player_side) {
        // A lost totem does not spoil the achievement for a battle without allied deaths.
        if (unit.kind == UnitOrTotem::unit) stats.allied_death = true;
        return;
    }
    if (!(tags & unit_tag_enemy)) return;
    const bool boss = tags & unit_tag_boss;
    if (boss && stats.boss_seen && stats.battle_time - stats.boss_seen_time <= 10.0)
        unlock_achievement(achievement_boss_within_10_seconds);
    // Runs before the fireball test so that every enemy death enters this window; fireball kills
    // then enter a second one of their own.
    if (add_to_window(stats, stats.enemy_deaths, 3.0) >= 20) unlock_achievement(achievement_20_kills_in_3_seconds);
    if (!by_fireball) return;
    if (boss) unlock_achievement(achievement_boss_by_fireball);
    if (add_to_window(stats, stats.fireball_kills, 5.0) >= 10) unlock_achievement(achievement_10_fireball_kills_in_5_seconds);
}

void on_unit_revival_achievements(const Unit& unit) {
    AchievementBattleStats& stats = game_state.achievement_stats;
    // Counts revivals, not distinct units: one unit revived three times within the span is enough.
    if (add_to_window(stats, stats.revivals, 5.0, unit.id) >= 3) unlock_achievement(achievement_3_revivals_in_5_seconds);
}

void on_unit_rupture_achievements(const Unit& unit) {
    AchievementBattleStats& stats = game_state.achievement_stats;
    if (add_to_window(stats, stats.ruptures, 3.0, unit.id) >= 10) unlock_achievement(achievement_10_ruptures_in_3_seconds);
}

void on_totem_activation_achievements(int32_t totem_kind) {
    AchievementBattleStats& stats = game_state.achievement_stats;
    // The kinds are not compared, so the same kind activated again counts again.
    if (add_to_window(stats, stats.totem_activations, 3.0, totem_kind) >= 4)
        unlock_achievement(achievement_4_totems_in_3_seconds);
}

void count_bird_kill() {
    if (!stats_ready) return;
    int32_t killed = 0;
    // If the count cannot be read, nothing is written, so a failed read cannot restart the total
    // at 1.
    if (!store_get_stat("birds_killed", killed)) return;
    const int32_t n = killed + 1;
    if (!store_set_stat("birds_killed", n)) return;
    if (n == 10 || n == 25 || n == 50 || n == 75 || n == 90)
        store_indicate_achievement_progress(achievement_api_name(achievement_100_birds), uint32_t(n), 100);
    // Tested as a range, not as exactly 100, so an unlock that failed at 100 is tried again at the
    // next kill.
    if (n > 99) unlock_achievement(achievement_100_birds);
}
