/*
 * Moves the game from one level to the next, with all progress held in game_state. Each battle
 * tick check_level_cleared counts the two sides and hands a decided level to finish_level, which
 * opens the warpath, arms level_change_timer, closes a mission or starts the same level again.
 * start_level empties the field, sets out the player's side and spawns the enemies;
 * start_warpath_wave spawns the next enemies while the units on the field stay. A warpath ends
 * through switch_track_and_start_level, which puts the strip back in order before it calls
 * start_level. Zoom must be written before the field bodies are rebuilt, and rewards must be read
 * before start_level zeroes them.
 */
#include "game/level_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "abilities/chests.h"
#include "abilities/coins.h"
#include "abilities/totem_events.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "autoplay/run_records.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "battle/waves/enemy_waves.h"
#include "content/game_content.h"
#include "content/trial_definitions.h"
#include "content/unit_definitions.h"
#include "game/game_update.h"
#include "game/start_up.h"
#include "platform/debug_log.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "progression/mission_hands.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "state/game_state.h"
#include "state/run_mode.h"
#include "ui/camp/camp_input.h"

namespace {

// Both times are values of a countdown that runs towards zero, so the larger one is crossed first:
// marked units show at 5.7 and the boss appears at 1.0.
constexpr float arrival_reveal_time = 5.7f;
constexpr float arrival_time = 1.0f;

// The zone of a level: 20 levels each, floored so that no level maps oddly.
int64_t zone_of(int32_t level) {
    const int64_t l = int64_t(level) - 1;
    // Integer division cuts towards zero, so the negative side is floored by hand: level 1 and
    // level 20 give zone 0, level 0 gives l = -1 and zone -1, level -20 gives l = -21 and zone -2.
    return l >= 0 ? l / 20 : -((-l + 19) / 20);
}

// Reads the zoom at the moment of the call, so a width needed from before a zoom change has to be
// taken first.
double field_width() { return 960.0 * double(game_state.zoom); }

// The left edge of the field the battle is in (the warpath's first level's
// while the warpath runs) and its vertical centre.
double field_left() { return level_slot_x(slot_level()); }
double field_centre() { return terrain_centre_y(); }

bool fast_simulation() { return updates_per_frame > 0; }

// False for a unit whose definition is not found; with several bits in `tag`, one match is enough.
bool definition_has_tag(const Unit& unit, uint32_t tag) {
    const UnitDefinition* d = find_unit_definition(unit.definition);
    return d && (d->tags & tag) != 0;
}

// The field walls, the coin arena and the field collision follow the zoom.
void rebuild_field_bodies() {
    create_coin_arena();
    create_bounds_body();
    build_field_collision();
}

// Both bodies go to the same slot, so the walls for units and for coins stay on one field.
void place_field_bodies(int32_t level) {
    place_body_at_level_slot(level, game_state.field_body);
    place_body_at_level_slot(level, game_state.coin_arena_body);
}

// Chests more than 50 px outside the level's field are lost.
void remove_offscreen_chests(int32_t level) {
    const GameState& g = game_state;
    const double left = level_slot_x(level), w = field_width();
    // The field's height scales with the zoom but the 50 px margin does not: at zoom 1 a chest may
    // lie 320 px above or below the centre.
    const double centre = field_centre(), half_h = 270.0 * g.zoom + 50.0;
    std::vector<Chest>& chests = game_state.chests;
    for (size_t i = 0; i < chests.size();) {
        const Chest& c = chests[i];
        const bool outside = c.position[0] < left - 50 || c.position[0] > left + w + 50 || c.position[1] < centre - half_h ||
                             c.position[1] > centre + half_h;
        if (outside) {
            // The last chest fills the gap, so the order of the list is not kept. `i` stays put on
            // this path because the chest moved in has not been checked yet.
            if (i + 1 != chests.size()) chests[i] = chests.back();
            chests.pop_back();
        } else {
            ++i;
        }
    }
}

// Each wave pays its own chest with half its gold, rounded to the nearest whole with halves going
// up: 7 gives 4, 4 gives 2 and 1 gives 1. Every positive entry also gets its own roll for a second
// chest.
void pay_wave_golds_as_chests(const std::vector<int32_t>& golds) {
    for (int32_t gold : golds)
        if (gold > 0) drop_reward_chests(std::max(1, int32_t(gold * 0.5 + 0.5)), 0.66f);
}

}  // namespace

Terrain terrain_index_for_level(int32_t level) {
    const int64_t zone = zone_of(level);
    // The second modulo brings negative zones into range: zone -1 gives remainder -1, then 2.
    int64_t t = ((zone % 3) + 3) % 3;
    // 64-bit: a seed near INT_MAX must not overflow, and a negative sum
    // still lands in 0..2.
    if (game_state.session_mode == SessionMode::mission) t = ((t + int64_t(game_state.session_seed) + 7384502) % 3 + 3) % 3;
    return Terrain(t);
}

// The clamp keeps a value outside the three terrains from reading past the end of the table.
const char* terrain_key_for_index(Terrain index) {
    return terrain_keys[size_t(std::clamp<int32_t>(index, terrain_wastelands, terrain_frostlands))];
}

float arrival_portal_alpha(float countdown) {
    if (countdown >= arrival_reveal_time) return 0;
    // Fades in while the countdown falls from 5.7 to 1: at 3.35 the alpha is 1 - 2.35 / 4.7 = 0.5.
    // The 4.7 is the gap between the two arrival times and must change with them. Below 1 the
    // countdown itself serves as the alpha, so the two pieces meet at 1.
    if (countdown >= arrival_time) return std::clamp(1.0f - (countdown - 1.0f) / 4.7f, 0.0f, 1.0f);
    return std::clamp(countdown, 0.0f, 1.0f);
}

// The level being left is read from current_level, so callers must not write the new one there
// beforehand. Starting the same level again is a normal case: the zone then stays as it is, and so
// do zoom and field bodies.
void start_level(int32_t level) {
    GameState& g = game_state;
    // Raised first because the zoom below is taken from max_level.
    if (g.free_level_choice) g.max_level = std::max(g.max_level, level);
    const int32_t old = g.current_level;
    g.current_level = level;
    g.front_scroll = FrontScroll{};

    const bool zone_changed = zone_of(level) != zone_of(old);
    if (zone_changed) g.battlefield_x = 0;
    if (level > 1 && zone_changed) {
        // The old strip's end, measured with the old zoom: the coins move
        // along to the new strip's start.
        const double end = double(((level - 2) % 20) + 1) * field_width();
        // `end` had to be taken before this line, as field_width follows the new zoom from here
        // on. Entering level 21 it is (19 % 20) + 1 = 20 old field widths.
        g.zoom = zoom_for_max_level(g.max_level);
        if (b2World_IsValid(g.coin_world)) move_coins_left(end);
        rebuild_field_bodies();
        place_field_bodies(level);
    }

    g.level_start_count += 1;
    g.level_end_delay = 0;
    // Zero means that no arrival is running; update_arrival_sequence and draw_arrival_portal both
    // return at once on it.
    g.arrival.arrival_countdown = 0;
    const Terrain terrain = terrain_index_for_level(level);
    g.terrain_key = terrain_key_for_index(terrain);

    // Has to come before the new units are deployed and spawned, or they would be sent off too.
    // `won` is passed as true whatever the outcome, so hidden units do not linger here. Units that
    // finish_level or go_to_level already sent away are skipped and keep their timers.
    retreat_units_at_level_end({.won = true, .show_result = true});

    g.warpath_ally_deaths = g.level_ally_deaths = 0;
    g.warpath_active = false;
    g.warpath_start_level = g.warpath_waves = g.warpath_wave_gold = 0;
    // finish_level uses both values before it calls this function. Whatever it did not pay out, as
    // after a level won before, is dropped here.
    g.wave_gold_value = g.level_kill_buff = 0;
    g.warpath_wave_golds.clear();

    clear_offscreen_coins(level);
    remove_offscreen_chests(level);

    g.projectiles.clear();
    g.chain_attacks.clear();
    g.potion_areas.clear();
    stop_unit_sounds();
    // Emptied before the warband is deployed; rebuild_totem_lists fills the lists again from what
    // then stands on the field.
    for (std::vector<int64_t>& list : g.placed_totems) list.clear();
    g.totem_event_queue.clear();
    g.totem_schedule.clear();
    g.totem_activation_window.clear();
    g.damage_links.clear();
    g.chieftain_bound_units.clear();
    g.amethyst_idol_cooldown = g.obsidian_fox_cooldown = 0;

    if (g.session_mode == SessionMode::mission) {
        // A mission deploys no warband here; its hands are dealt afresh unless the player is still
        // choosing.
        if (g.mission_phase != MissionPhase::choosing) reset_card_hands();
    } else if (g.prestige_count == 0 || g.chieftain.present) {
        // After a prestige nothing is deployed until the chieftain is present. check_level_cleared
        // waits for warband_deployed, so the field without allies is not taken for a loss.
        deploy_warband(level);
        // The artillery master trial's warband fights without effect.
        if (g.session_mode == SessionMode::trial && g.trial_index == trial_artillery_master)
            for (auto& [id, unit] : g.battle_units)
                if (definition_has_tag(unit, unit_tag_player_side)) unit.harmless = true;
    }
    rebuild_totem_lists();

    const double left = level_slot_x(level), w = field_width();
    // Mission enemies start in the middle of the field, the others 35 px beyond its right edge.
    const double x = g.session_mode == SessionMode::mission ? left + w / 2 : left + w + 35;
    const double y = field_centre() + 58.0 * g.zoom;
    spawn_level_enemies(level, level, float(x), float(y), 0, 280.0f, 1.0);

    for (auto& [id, unit] : g.camp_units) recompute_unit_attributes(unit);

    play_terrain_ambient(terrain);

    // Birds fly on one level in twenty, never on a boss level.
    g.bird_spawn_timer = std::numeric_limits<float>::infinity();
    // Infinity never runs out, so it stands for no birds. The random number is drawn only on
    // levels that are not a multiple of 10, and a draw of up to 0.05 keeps the 3 second timer.
    if (level % 10 != 0) {
        g.bird_spawn_timer = 3.0f;
        if (!(game_random_unit() <= 0.05)) g.bird_spawn_timer = std::numeric_limits<float>::infinity();
    }

    reset_achievement_battle_stats();
    // Saved last, so that the save holds the level just set up and not the one left.
    save_current_game();
}

void check_level_cleared() {
    GameState& g = game_state;
    // A running level_change_timer means the level is already settled; without this test it would
    // be settled again on each tick until the change.
    if (battle_suite_active || g.level_change_timer > 0) return;
    // Before the player's side is on the field the count of allies is zero, which would read as a
    // defeat.
    if (g.session_mode == SessionMode::mission ? g.mission_phase != MissionPhase::hero_played : !g.warband_deployed) return;

    int32_t allies = 0, heroes = 0, enemies = 0;
    double result = 0;
    for_each_unit_in_id_order(g.battle_units, [&](int64_t, const Unit& unit, uint32_t) {
        if (!unit_is_live(unit)) return;
        const UnitDefinition* d = find_unit_definition(unit.definition);
        if (!d) return;
        if (d->tags & unit_tag_player_side) {
            ++allies;
            if (d->tags & unit_tag_hero) {
                ++heroes;
                const double most = unit.attributes[attribute_health].value;
                // A hero without maximum health counts as 0 rather than dividing by zero. With
                // several live heroes the one with the highest id decides, as the walk goes in id
                // order.
                result = most > 0 ? unit.health / most : 0;
            }
        }
        if (d->tags & unit_tag_enemy) ++enemies;
    });

    if (g.warpath_active) {
        // Allies are tested before enemies, so a wave in which both sides fall ends the warpath.
        // The level of that wave is then started as an ordinary level.
        if (allies == 0) {
            record_warpath_result(0, g.current_level);
            switch_track_and_start_level(g.current_level);
            return;
        }
        if (enemies > 0 || g.level_end_delay > 0) return;
        check_battle_end_achievements(true);
        // The gold is only noted here; switch_track_and_start_level turns the list into chests
        // when the warpath ends.
        g.warpath_wave_golds.push_back(g.warpath_wave_gold);
        g.warpath_wave_gold = 0;
        g.warpath_waves += 1;
        log_debug_line("levels cleared %i", g.warpath_waves);
        // Tested after the tenth wave and each later one. The deaths are counted over the whole
        // warpath, since start_warpath_wave does not reset them.
        if (g.warpath_waves >= 10) {
            if (g.warpath_ally_deaths == 0) unlock_achievement(achievement_10_deathless_warpath_waves);
            if (g.achievement_stats.warpath_time <= 120) unlock_achievement(achievement_10_warpath_waves_in_2_minutes);
        }
        g.kill_buff_total += g.level_kill_buff;
        g.level_kill_buff = 0;
        // Must be raised before start_warpath_wave, which takes the zoom from it.
        g.max_level = std::max(g.max_level, g.current_level + 1);
        record_warpath_result(1, g.current_level);
        for (auto& [id, unit] : g.battle_units)
            if (unit_is_live(unit) && definition_has_tag(unit, unit_tag_player_side)) recompute_unit_attributes(unit);
        enable_coin_collisions();
        start_warpath_wave(g.current_level + 1);
        save_current_game();
        return;
    }

    const bool no_allies = g.session_mode == SessionMode::mission ? heroes == 0 : allies == 0;
    // Losing the player's side ends the level at once, while a win waits for level_end_delay to
    // run out. If both sides are gone it counts as won, because the result is `enemies == 0`. In a
    // mission only heroes count as the player's side, so other allies cannot keep it going.
    if ((g.level_end_delay <= 0 && enemies == 0) || no_allies) finish_level(enemies == 0, result);
}

void finish_level(bool won, double result) {
    GameState& g = game_state;
    check_battle_end_achievements(won);
    const bool mission = g.session_mode == SessionMode::mission;
    if (mission) {
        g.hero_health_fraction = result;
        g.mission_phase = MissionPhase::ended;
    }
    // Must be worked out before max_level is raised below. With max_level 7, winning level 7 is a
    // first win (7 < 8), while winning level 5 again is not (7 < 6 fails).
    const bool first_win = g.max_level < g.current_level + 1;
    const bool farming = fast_simulation() && current_run.farming;

    // The warpath opens only from a win without ally deaths, with auto advance on and the
    // attribute and switch both set. The surviving units are not sent off on this path and fight
    // on.
    if (!mission && won && g.auto_advance && !farming && g.player_attributes[attribute_warpath].value > 0 &&
        g.warpath_enabled && g.level_ally_deaths == 0) {
        if (first_win) g.kill_buff_total += g.level_kill_buff;
        g.warpath_active = true;
        g.warpath_start_level = g.current_level;
        g.warpath_waves = g.warpath_wave_gold = 0;
        g.warpath_wave_golds.clear();
        clear_birds();
        g.warpath_ally_deaths = g.level_ally_deaths = 0;
        g.max_level = std::max(g.max_level, g.current_level + 1);
        g.level_kill_buff = g.losses_in_row = 0;
        start_warpath_wave(g.current_level + 1);
        g.achievement_stats.warpath_time = 0;
        // start_warpath_wave has already moved current_level on, so the level just won is taken
        // from warpath_start_level.
        record_warpath_result(1, g.warpath_start_level);
        enable_coin_collisions();
        // The bank has no horn of its own: the war cry announces the warpath.
        play_sound(sound_id_of("taunt", 0), sound_group_battlefield, 1.0, 0.0);
        g.warpath_banner_timer = 2;
        save_current_game();
        return;
    }

    // A result is not shown while the card or prestige view is open. `show` also decides below
    // whether the level may change by itself.
    const bool show = g.auto_advance && !farming && g.ui.hud_view != hud_view_cards && g.ui.hud_view != hud_view_prestige;
    retreat_units_at_level_end({.won = won, .show_result = show});
    if (!won) {
        g.losses_in_row += 1;
    } else {
        if (first_win) {
            // Only a first win pays gold and the kill buff, so replaying a level gives neither.
            // This has to happen before start_level, which zeroes wave_gold_value.
            drop_reward_chests(g.wave_gold_value, 1.0f);
            g.kill_buff_total += g.level_kill_buff;
        }
        g.max_level = std::max(g.max_level, g.current_level + 1);
        g.losses_in_row = 0;
        grant_milestone_unlocks(g.current_level);
    }
    // The scroll gained during the fight is added to battlefield_x before it is reset, otherwise
    // its offset would be lost.
    g.battlefield_x += g.front_scroll.offset;
    g.front_scroll = FrontScroll{};
    g.arrival.arrival_countdown = 0;

    // A mission is over on a loss or on winning level 20; no further level is started then.
    if (mission && (!won || g.current_level >= 20)) {
        record_mission_result(won);
    } else if (show && won) {
        // The level is not started here: the timer and the delta of +1 or -1 hold the pending
        // change, and the timer keeps check_level_cleared quiet meanwhile. current_level is still
        // the level just fought when the game is saved.
        g.level_change_timer = first_win ? 3.4f : 2.0f;
        g.level_change_delta = 1;
        save_current_game();
        spawn_result_banner(won, show);
        enable_coin_collisions();
        record_level_result(won);
        return;
    } else if (show && !won && g.current_level % 10 == 0 && settings_options.go_back_one_level_when_losing_to_a_boss) {
        g.level_change_timer = 2;
        g.level_change_delta = -1;
        spawn_result_banner(won, show);
        record_level_result(won);
        return;
    } else {
        // What is left repeats the same level at once, such as a win with auto advance off or a
        // loss on a level that is not a multiple of 10.
        start_level(g.current_level);
    }
    spawn_result_banner(won, show);
    if (won) enable_coin_collisions();
    record_level_result(won);
}

void retreat_units_at_level_end(LevelEndRetreat end) {
    GameState& g = game_state;
    const bool stay = !end.won && end.show_result && settings_options.go_back_one_level_when_losing_to_a_boss;
    for (auto& [id, unit] : g.battle_units) {
        // Units already on their way out keep the timers they have, so a second call for the same
        // field changes nothing for them.
        if (!unit.alive || unit.dying) continue;
        // Leaving units must not push or block those of the next level, so they collide with
        // nothing.
        set_body_collision_filter(unit.body, collision_none);
        remove_status_effects(unit, {removal_key_slowing, removal_key_rooting}, effect_none);
        const UnitDefinition* d = find_unit_definition(unit.definition);
        if (unit.kind == UnitOrTotem::totem) {
            unit.despawn_timers.fade = 0.5f;
            unit.alive = false;
        } else if (d && d->hidden) {
            // At once: the smallest timer the tick sees run out.
            unit.despawn_timers.fade = stay ? 2.0f : std::numeric_limits<float>::min();
            unit.alive = false;
            unit.random_phase = 0;
        } else {
            unit.dying = true;
            // Wizards vanish at once unless an arrival has marked them or the field is to linger;
            // other units get up to 20 seconds to leave.
            const bool at_once = d && d->kind == unit_kind_wizard && !unit.arrival_marked && !stay;
            unit.despawn_timers.leave = at_once ? std::numeric_limits<float>::min() : 20.0f;
        }
        unit.hooked = false;
    }
}

void go_to_level(int32_t level) {
    GameState& g = game_state;
    level = std::max(level, 1);
    // The inner max keeps the result at 1 or more even if max_level is 0. With max_level 12, a
    // request for level 50 gives 12.
    if (!g.free_level_choice) level = std::min(level, std::max(g.max_level, 1));
    g.level_change_delta = 1;
    // Cancels a level change that is still pending, which would otherwise move on from the chosen
    // level.
    g.level_change_timer = 0;
    // Everything on the field goes in the next tick.
    for (auto& [id, unit] : g.battle_units) {
        // Marking the units as dying also makes the retreat inside start_level skip them, so they
        // keep this tiny timer and do not get 20 seconds.
        unit.dying = true;
        unit.despawn_timers.leave = 1.0f / 8388608.0f;
    }
    g.projectiles.clear();
    clear_all_coins();
    g.player_fireballs.clear();
    clear_effects(g.battle_effects);
    g.ui.camera_shake = CameraShake{};
    // start_level alone would clear the gold noted for the waves without paying it.
    if (g.warpath_active)
        switch_track_and_start_level(level);
    else
        start_level(level);
    // start_level moves the bodies only when the zone changes, so a jump within a zone needs it
    // done here.
    place_field_bodies(level);
}

void switch_track_and_start_level(int32_t level) {
    GameState& g = game_state;
    // Copied, because the list is cleared twice before the chests are dropped at the end.
    const std::vector<int32_t> golds = g.warpath_wave_golds;
    const int32_t start = g.warpath_start_level;
    const bool same_zone = zone_of(level) == zone_of(start);
    if (same_zone) {
        // The view stays where it is and becomes the level's field.
        const double w = field_width();
        // Places the strip so that the new level's field lies where the view is. The modulo gives
        // the field's index in its zone: level 23 gives 22 % 20 = 2, so two field widths are taken
        // off.
        g.battlefield_x = battlefield_origin(true).x - w / 2 - double(((level - 1) % 20 + 20) % 20) * w;
    }
    g.losses_in_row = 0;
    g.warpath_ally_deaths = g.level_ally_deaths = 0;
    g.warpath_active = false;
    g.warpath_start_level = g.warpath_waves = g.warpath_wave_gold = 0;
    g.warpath_wave_golds.clear();
    // start_level compares the new level's zone with current_level. Setting the warpath's first
    // level here makes it keep battlefield_x as placed above within the same zone, and start from
    // 0 in another.
    g.current_level = start;
    start_level(level);
    if (!same_zone) {
        g.ui.zone_fade = 1;
        g.zone_fade_timer = 2;
    }
    // Comes after start_level, which removes chests outside the new field.
    pay_wave_golds_as_chests(golds);
}

void start_warpath_wave(int32_t level) {
    GameState& g = game_state;
    g.current_level = level;
    const float zoom = zoom_for_max_level(g.max_level);
    if (zoom != g.zoom) {
        // The view keeps its place while the fields widen.
        const double before = battlefield_origin(true).x;
        g.zoom = zoom;
        // Moves the strip by as much as the origin shifted: if the origin went from 1000 to 1060,
        // battlefield_x drops by 60.
        g.battlefield_x += before - battlefield_origin(true).x;
        rebuild_field_bodies();
    }

    // Zeroed before the spawn, so that the value read after it covers this wave alone.
    g.wave_gold_value = g.warpath_wave_gold = 0;
    g.level_end_delay = 0;
    g.arrival.arrival_countdown = 0;
    stop_unit_sounds();
    for (auto& [id, unit] : g.battle_units)
        if (unit_is_live(unit) && definition_has_tag(unit, unit_tag_player_side)) unit.heal_count = 0;
    rebuild_totem_lists();
    // Bound units lose their invulnerability before the list is forgotten, or nothing here would
    // lift it later. Some ids may belong to units already gone, hence the lookup.
    for (int64_t id : g.chieftain_bound_units) {
        auto it = g.battle_units.find(id);
        if (it != g.battle_units.end()) it->second.invulnerable = false;
    }
    g.chieftain_bound_units.clear();

    const double w = field_width();
    const double edge = battlefield_origin(false).x + w / 2 + 35;
    double front = -std::numeric_limits<double>::infinity();
    for (const auto& [id, unit] : g.battle_units)
        if (unit_is_live(unit) && definition_has_tag(unit, unit_tag_player_side)) front = std::max(front, double(unit.x));
    // Enemies appear beyond the view's edge and at least 100 px ahead of the foremost ally, but no
    // more than 1.25 fields ahead. With w = 960 and edge = 1000, a front of 950 gives 1050; a
    // front of -500 gives 700, since the upper limit wins. Without live allies the front is
    // infinite and the edge is used.
    const double x = std::isfinite(front) ? std::min(std::max(edge, front + 100), front + 1.25 * w) : edge;
    spawn_level_enemies(level, level, float(x), float(field_centre() + 58.0 * g.zoom), 0, 280.0f, 1.0);

    g.warpath_wave_gold = g.wave_gold_value;
    reset_achievement_battle_stats();
}

void drop_reward_chests(int32_t gold, float scale) {
    if (gold <= 0) return;
    drop_chest(gold, scale);
    // The second chest holds the full amount again, so it doubles the payout.
    if (game_random_unit() <= game_state.player_attributes[attribute_double_chest_chance].value) drop_chest(gold, scale);
}

void update_arrival_sequence(double dt) {
    GameState& g = game_state;
    ArrivalSequence& arrival = g.arrival;
    if (arrival.arrival_countdown <= 0) return;
    // In a mission the countdown runs down to the reveal and then waits there until the hero has
    // been played.
    if (g.session_mode == SessionMode::mission && g.mission_phase != MissionPhase::hero_played && arrival.arrival_countdown <= arrival_reveal_time) return;

    const float before = arrival.arrival_countdown;
    arrival.arrival_countdown = float(double(before) - dt);
    const float now = arrival.arrival_countdown;

    // Comparing the values before and after the step makes each event fire once, however large dt
    // is. One long step may cross both times and then runs both blocks in order.
    if (before > arrival_reveal_time && now <= arrival_reveal_time)
        for (auto& [id, unit] : g.battle_units)
            if (unit_is_live(unit) && unit.arrival_marked) unit.visible = true;

    if (!(before > arrival_time && now <= arrival_time)) return;
    double x = arrival.x, y = arrival.y;
    // In an ordinary level the boss appears two thirds across the field, 640 px from its left edge
    // at zoom 1; in the warpath it uses the arrival's own position.
    if (!g.warpath_active) {
        x = field_left() + field_width() * 2.0 / 3.0;
        y = field_centre() + 58.0 * g.zoom;
    }
    const int32_t n = int32_t(g.player_attributes[attribute_spawn_unit_multiplier].value);
    for (int32_t i = 0; i < n; ++i) {
        // Spreads the bosses evenly around y, 40 px apart: two stand at -20 and 20, three at -40,
        // 0 and 40.
        const double offset = (double(i) - double(n - 1) / 2.0) * 40.0;
        Unit& demon = spawn_battle_unit(demon_boss_unit_row, float(x), float(y + offset), float(M_PI), g.current_level);
        apply_boss_scaling(demon, g.current_level);
    }
    // 115 px across, whatever size the art is drawn at.
    const SpriteAnimation& burst = find_battle_animation("vfx-heal-action");
    spawn_named_effect("vfx-heal-action", burst.width > 0 ? float(burst.width) : 115.0f, {float(x), float(y)}, 115.0f,
                       {1, 1, 1, 1}, 0);
    // The marked units leave once the boss is there, without collisions and with the same 20
    // second limit as in the retreat.
    for (auto& [id, unit] : g.battle_units) {
        if (!unit_is_live(unit) || !unit.arrival_marked) continue;
        set_body_collision_filter(unit.body, collision_none);
        unit.dying = true;
        unit.despawn_timers.leave = 20.0f;
    }
}

void draw_arrival_portal() {
    const ArrivalSequence& arrival = game_state.arrival;
    if (arrival.arrival_countdown <= 0) return;
    const SpriteAnimation& portal = find_battle_animation("vfx-firestorm-placement");
    // Without frames there is none to select, so nothing is drawn.
    if (portal.frames.empty()) return;
    set_sprite_frame(portal, frame_index_at_time(portal, battle_seconds, true), true);
    current_sprite.position = {arrival.x, arrival.y, 164.0f};
    current_sprite.rotation = 0;
    current_sprite.colour = {1, 1, 1, arrival_portal_alpha(arrival.arrival_countdown)};
    scale_sprite(2.7f, 2.7f);
    draw_sprite();
}
