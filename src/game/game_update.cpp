#include "game/game_update.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "abilities/chests.h"
#include "abilities/chieftain_abilities.h"
#include "abilities/coins.h"
#include "abilities/gold_collectors.h"
#include "abilities/player_fireball.h"
#include "abilities/potion_areas.h"
#include "abilities/spells.h"
#include "battle/collision_categories.h"
#include "ui/menus/title_screen_units.h"
#include "abilities/totem_events.h"
#include "audio/music_playlists.h"
#include "audio/sound_play.h"
#include "autoplay/auto_player.h"
#include "battle/bosses/snake_boss.h"
#include "battle/camp/base_camp.h"
#include "battle/combat/attack_cycle.h"
#include "battle/combat/chain_attacks.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "battle/presentation/dps_meter_data.h"
#include "content/game_content.h"
#include "content/trial_definitions.h"
#include "game/game_hooks.h"
#include "game/level_flow.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/virtual_coords.h"
#include "progression/achievements.h"
#include "progression/feature_states.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "render/camera.h"
#include "render/debug_draw.h"
#include "render/effects.h"
#include "state/game_state.h"
#include "ui/hud/hud.h"
#include "ui/onboarding/onboarding.h"
#include "ui/onboarding/tips.h"
#include "ui/ui_root.h"

void (*battle_world_step)(b2WorldId, float, int) = b2World_Step;
uint32_t trial_flash_random_state = 1;

namespace {

// The pause state last applied to the paused sound groups.
bool sound_groups_paused = false;
// "-skip_menu" is looked at once, on the first presenting update.
bool skip_menu_checked = false;

bool holds_pause_menu(const std::vector<OverlayId>& stack) {
    return std::find(stack.begin(), stack.end(), OVERLAY_PAUSE_MENU) != stack.end();
}

const UnitDefinition* definition_of(const Unit& unit) {
    if (unit.definition >= game_content.unit_definitions.size()) return nullptr;
    return &game_content.unit_definitions[unit.definition];
}

bool has_tag(const Unit& unit, uint32_t tag) {
    const UnitDefinition* definition = definition_of(unit);
    return definition && (definition->tags & tag) != 0;
}

// (3 - 2v) v^2
double smoothstep(double v) { return (3.0 - 2.0 * v) * v * v; }

void age_countdowns(double dt) {
    GameState& g = game_state;
    const float step = float(dt);
    g.level_end_delay -= step;
    g.banner_timer -= step;
    g.warpath_banner_timer -= step;
    g.retry_banner_timer -= step;
    g.amethyst_idol_cooldown -= step;
    g.obsidian_fox_cooldown -= step;
}

void update_zone_fade_and_level_change(double dt) {
    GameState& g = game_state;
    g.ui.zone_fade = 0;
    if (g.zone_fade_timer > 0) {
        const double fade = std::clamp(double(g.zone_fade_timer) * 0.5, 0.0, 1.0);
        g.zone_fade_timer -= float(dt);
        g.ui.zone_fade = float(smoothstep(fade));
    }
    if (g.level_change_timer > 0) {
        g.level_change_timer -= float(dt);
        if (g.level_change_timer <= 0) {
            g.level_change_timer = 0;
            start_level(g.current_level + g.level_change_delta);
        } else if (g.level_change_timer <= 2 && g.current_level % 20 == 0 && g.level_change_delta > 0) {
            // The picture fades out over the last 2 s before a new terrain
            // zone and in again afterwards.
            const double f = std::clamp(1.0 - double(g.level_change_timer) * 0.5, 0.0, 1.0);
            g.zone_fade_timer = 2;
            g.ui.zone_fade = float(smoothstep(f));
        }
    }
}

// Counts the status effects down; an expired one is replaced by the last.
void age_status_effects(Unit& unit, double dt) {
    bool removed = false, density_changed = false;
    std::vector<StatusEffect>& effects = unit.status_effects;
    for (size_t i = 0; i < effects.size();) {
        effects[i].remaining -= float(dt);
        if (effects[i].remaining <= 0) {
            density_changed |= effects[i].density_override != 0;
            if (i + 1 != effects.size()) effects[i] = std::move(effects.back());
            effects.pop_back();
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) mark_attributes_dirty(unit);
    if (density_changed) set_body_density(unit.body, strongest_effect_value(unit));
}

// A dying unit leaves once its circle of twice its radius is wholly outside
// the field's view; the view is placed from the battlefield origin, which the
// simulation keeps, not from the camera, which only presenting updates move.
bool dying_unit_gone(const Unit& unit, const BattlefieldOrigin& origin) {
    if (!unit.dying) return false;
    const double half_w = 480.0 * game_state.zoom, half_h = 270.0 * game_state.zoom;
    return !circle_rect_overlap(unit.x, unit.y, 40.0f * unit.radius, float(origin.x - half_w),
                                float(origin.y - half_h), float(2 * half_w), float(2 * half_h));
}

bool despawn_timer_ran_out(Unit& unit, double dt) {
    bool ran_out = false;
    DespawnTimers& timers = unit.despawn_timers;
    for (float* timer : {&timers.leave, &timers.death, &timers.fade}) {
        if (*timer > 0) {
            *timer = float(double(*timer) - dt);
            if (*timer <= 0) ran_out = true;
        }
    }
    return ran_out;
}

void update_battle_units(double dt, bool presenting, std::vector<int32_t>& well_counter) {
    GameState& g = game_state;
    UnitMap& units = g.battle_units;
    const BattlefieldOrigin origin = battlefield_origin(false);
    catch_up_unit_search_list(units);
    begin_movement_pass(units);
    // Units spawned during the scan join it later (ids grow); none is erased
    // but by the scan itself.
    for (auto it = units.begin(); it != units.end();) {
        Unit& unit = it->second;
        if (unit.attributes_dirty) recompute_unit_attributes(unit);
        update_unit(dt, unit);
        if (unit.attributes_dirty) recompute_unit_attributes(unit);

        if (unit.frozen) {
            if (b2Body_IsValid(unit.body)) b2Body_SetLinearVelocity(unit.body, {0, 0});
        } else if (unit.alive) {
            update_unit_movement(unit, dt, units, well_counter);
        }

        if (g.session_mode == SessionMode::mission && unit.face_target) {
            const auto target = units.find(unit.target_id);
            if (target != units.end())
                unit.angle = std::atan2(target->second.y - unit.y, target->second.x - unit.x);
            unit.face_target = false;
        }

        if (presenting) update_effects(unit.effects, dt);
        age_status_effects(unit, dt);
        if (unit.attributes_dirty) recompute_unit_attributes(unit);
        update_attack_cycle(unit, dt);

        const bool gone = dying_unit_gone(unit, origin);
        const bool despawned = despawn_timer_ran_out(unit, dt);
        if (gone || despawned) {
            drop_from_unit_search_list(it->first);
            destroy_unit_body(g.battle_world, unit);
            it = units.erase(it);
        } else {
            ++it;
        }
    }
    end_movement_pass();
}

void age_wells(double dt) {
    std::vector<Well>& wells = game_state.wells;
    for (size_t i = 0; i < wells.size();) {
        wells[i].age += float(dt);
        if (wells[i].age > well_life_seconds) {
            stop_sound_instance(wells[i].sound);
            wells[i] = wells.back();
            wells.pop_back();
        } else {
            ++i;
        }
    }
}

void update_chains(double dt) {
    std::vector<ChainAttack>& chains = game_state.chain_attacks;
    for (size_t i = 0; i < chains.size();) {
        chains[i].timer += float(dt);
        const int32_t status = update_chain_attacks(chains[i]);
        if (status != 0 || chains[i].hops_left <= 0) {
            if (i + 1 != chains.size()) chains[i] = std::move(chains.back());
            chains.pop_back();
        } else {
            ++i;
        }
    }
}

void age_floating_texts(double dt) {
    std::vector<FloatingText>& texts = game_state.floating_texts;
    for (size_t i = 0; i < texts.size();) {
        FloatingText& text = texts[i];
        text.age += float(dt);
        if (text.push > 0) {
            // Pushed texts glide up at 250 px/s.
            const float m = std::min(text.push, float(250.0 * dt));
            text.push -= m;
            text.y += m;
        }
        if (text.age >= text.life) {
            if (i + 1 != texts.size()) text = std::move(texts.back());
            texts.pop_back();
        } else {
            ++i;
        }
    }
}

// The flash of the drunken master trial: 8 to 16 s apart, 1.3 to 2 s long, easing in over its
// first fifth and out over its last 30 %.
void update_trial_flash(double dt) {
    TrialFlash& flash = game_state.trial_flash;
    if (flash.active) {
        flash.left -= float(dt);
        const double e = flash.length > 0 ? std::clamp(1.0 - double(flash.left) / double(flash.length), 0.0, 1.0) : 1.0;
        const double u = std::clamp(e / 0.2, 0.0, 1.0);
        const double w = std::clamp((e - 0.7) / 0.3, 0.0, 1.0);
        flash.intensity = float(smoothstep(u) * (1.0 - smoothstep(w)));
        if (flash.left <= 0) {
            flash.active = false;
            flash.left = flash.length = flash.intensity = 0;
            flash.gap = float(8.0 + 8.0 * rng_next_unit(trial_flash_random_state));
        }
    } else {
        flash.intensity = 0;
        flash.gap -= float(dt);
        if (flash.gap <= 0) {
            flash.active = true;
            flash.length = flash.left = float(1.3 + 0.7 * rng_next_unit(trial_flash_random_state));
        }
    }
}

// Group 1 is heard in the vendor views, group 2 in the cards view; a volume
// is set only when its view factor changes.
void update_battle_sound_groups() {
    const int32_t view = game_state.ui.hud_view;
    const float battlefield = is_vendor_view(view) ? 1.0f : 0.0f;
    const float camp = view == hud_view_cards ? 1.0f : 0.0f;
    if (battlefield != group1_volume_factor) {
        group1_volume_factor = battlefield;
        set_group_volume(sound_group_battlefield, double(settings_options.volume_sfx) * battlefield);
    }
    if (camp != group2_volume_factor) {
        group2_volume_factor = camp;
        set_group_volume(sound_group_camp, double(settings_options.volume_sfx) * camp);
    }
}

// A zoom increase during the warpath is followed smoothly; anything else is
// taken at once.
void smooth_zoom(double dt) {
    GameState& g = game_state;
    if (!g.warpath_active || g.zoom - g.smoothed_zoom <= 0.0001f) {
        g.smoothed_zoom = g.zoom;
        g.zoom_velocity = 0;
        return;
    }
    smooth_follow_step(g.smoothed_zoom, g.zoom_velocity, g.zoom, dt);
}

void step_physics(double dt) {
    GameState& g = game_state;
    double step = std::min(dt, 1.0 / 15.0);
    if (step <= 0) step = 1.0 / 60.0;
    if (updates_per_frame > 0) {
        if (b2World_IsValid(g.battle_world)) battle_world_step(g.battle_world, float(step), 1);
        return;
    }
    for (b2WorldId world : {g.battle_world, g.camp_world, g.coin_world})
        if (b2World_IsValid(world)) battle_world_step(world, float(step), 4);
}

void update_camera() {
    GameState& g = game_state;
    if (game_mode == GameMode::title) {
        g.camera_position[0] = float(title_scroll_x);
        g.camera_position[1] = float(terrain_centre_y());
    } else if (game_mode == GameMode::battle && g.ui.hud_view != hud_view_cards) {
        const BattlefieldOrigin origin = battlefield_origin(false);
        const Vec2 shake = update_camera_shake(g.ui.camera_shake, 0);
        g.camera_position[0] = float(origin.x + shake.x);
        g.camera_position[1] = float(origin.y + shake.y);
        g.camera_depth = float(origin.depth);
    } else if (game_mode == GameMode::battle) {
        // The cards view shows the base camp.
        g.camera_position[0] = 480;
        g.camera_position[1] = 270;
        g.camera_depth = -10;
    }
}

}  // namespace

bool update_presents() { return !headless_mode && (updates_per_frame == 0 || last_update_of_frame); }

double presentation_dt(double dt) { return updates_per_frame > 0 ? dt * updates_per_frame : dt; }

void battle_tick(double dt) {
    GameState& g = game_state;
    const bool presenting = update_presents();

    // The animation clock advances here, not in the frame update, so that a
    // battle driven by the tick alone (the headless runners) sees time pass.
    battle_seconds += dt;
    g.battle_time += dt;
    // The tick's walks over the battle units read one list of them in id
    // order, which stands for the map until the tick ends.
    begin_unit_search_list(g.battle_units, unit_id_counter);
    // The achievements' and the auto-player's looks at the bosses share one
    // walk over the units: nothing before the auto-player's boss watch, its
    // first step, changes a unit, and nothing after it asks again.
    hold_boss_census();
    check_progress_achievements(dt);
    age_countdowns(dt);
    update_battle_statistics();
    update_auto_player(dt);
    release_boss_census();
    update_base_camp(dt);
    update_zone_fade_and_level_change(dt);
    if (presenting) update_camera_shake(g.ui.camera_shake, dt);

    // How many enemies each well of despair held this tick.
    std::vector<int32_t> well_counter;
    update_battle_units(dt, presenting, well_counter);
    recompute_marked_units();
    if (std::any_of(well_counter.begin(), well_counter.end(), [](int32_t n) { return n > 9; }))
        unlock_achievement(achievement_10_enemies_in_black_hole);

    if (g.session_mode != SessionMode::mission && !g.warband_deployed && (g.chieftain.present || g.prestige_count == 0))
        deploy_warband(g.current_level);
    grant_milestone_unlocks(g.current_level - 1);
    update_chieftain_ability(dt);
    if (presenting) pick_unit_under_cursor();

    update_projectiles(dt);
    update_player_fireball(dt);
    update_snake_boss(dt);
    const double regeneration = g.player_attributes[attribute_spell_regeneration_speed].value;
    for (float& timer : g.spell_cooldown_timers) timer = float(double(timer) + dt * regeneration);
    update_blizzards(dt);
    g.inferno_timer -= float(dt);
    age_wells(dt);

    update_coins(dt);
    follow_battlefield_origin(dt, g.coin_arena_body, true);
    follow_battlefield_origin(dt, g.field_body, false);
    update_chests(dt);
    update_collectors(dt);
    update_birds(dt);
    update_chains(dt);

    update_potions(dt);
    recompute_marked_units();
    process_totem_events(dt);
    recompute_marked_units();
    // Every step, also headless and in fast simulation: a vendor opened by a
    // purchase is marked new from the next tick on.
    update_feature_seen_states(false);
    record_trial_completion();
    update_arrival_sequence(dt);

    if (presenting) {
        age_floating_texts(dt);
        if (g.session_mode == SessionMode::trial && g.trial_index == trial_drunken_master) update_trial_flash(dt);
    }

    drain_spawn_queue();
    check_level_cleared();
    // Every step, headless too: the offer's clocks gate what the player can do.
    update_hud_timers(dt);

    if (presenting) {
        update_tips();
        advance_onboarding_message(dt);
        update_battle_sound_groups();
        smooth_zoom(dt);
    }
    // The front scroll moves the field walls, the spawn points and the level
    // end's battlefield_x: it is simulation, so it runs headless too.
    camera_follow_front(dt);
    end_unit_search_list();

    step_physics(dt);
}

int64_t pick_unit_under_cursor() {
    GameState& g = game_state;
    for (auto& [id, unit] : g.battle_units) unit.highlighted = false;
    g.ui.selected_unit_id = 0;
    if (!b2World_IsValid(g.battle_world)) return 0;

    const Vec2 cursor = world_to_screen();
    NearestQueryContext context;
    context.x = cursor.x;
    context.y = cursor.y;
    context.max_distance_squared = FLT_MAX;
    context.units = &g.battle_units;
    context.best_id = 0;
    context.best_distance_squared = FLT_MAX;
    const b2Vec2 centre = {cursor.x / 20.0f, cursor.y / 20.0f};
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, 2.5f);
    b2World_OverlapShape(g.battle_world, &proxy, b2QueryFilter{collision_query, collision_any_unit}, nearest_unit_query_callback, &context);

    const auto found = g.battle_units.find(context.best_id);
    if (context.best_id == 0 || found == g.battle_units.end()) return 0;
    Unit& unit = found->second;
    if (is_chieftain_alive()) {
        const int32_t ability = g.chieftain.ability;
        const bool ready = ability >= 0 && ability < chieftain_ability_count &&
                           game_content.chieftain_abilities[size_t(ability)].cooldown <= g.chieftain_ability_clock;
        const bool live = unit_is_live(unit);
        const bool ally = live && has_tag(unit, unit_tag_player_side);
        bool highlight = false;
        if (ability == 2) highlight = ally;
        if (ability == 6) {
            const UnitDefinition* definition = definition_of(unit);
            const bool bound = std::find(g.chieftain_bound_units.begin(), g.chieftain_bound_units.end(), unit.id) !=
                               g.chieftain_bound_units.end();
            highlight = ally && definition && definition->kind != unit_kind_chieftain && !bound;
        }
        if (ability == 8) highlight = live && has_tag(unit, unit_tag_enemy);
        unit.highlighted = ready && highlight;
    }
    g.ui.selected_unit_id = unit.id;
    return unit.id;
}

void update_game_frame(double dt) {
    GameState& g = game_state;
    const bool presenting = update_presents();
    const double shown_dt = presentation_dt(dt);
    virtual_half_width = 480;
    virtual_half_height = 270;
    visible_virtual_area = visible_virtual_rect();

    if (presenting) {
        update_debug_shapes(shown_dt);
        run_store_callbacks();
        if (stats_ready && store_stats_unsaved()) store_store_stats();
    }

    // The battle, the title and the intro each decide whether the screen
    // transitions move this update: they stand still under the pause menu.
    bool advance_transitions = false;
    if (game_mode == GameMode::battle) {
        if (!holds_pause_menu(g.ui.overlay_stack)) {
            battle_tick(dt);
            if (presenting) {
                update_effects(g.battle_effects, shown_dt);
                update_effects(g.camp_effects, shown_dt);
                advance_transitions = true;
            }
        }
    } else if (game_mode == GameMode::title) {
        update_title_screen_units(dt);
        advance_transitions = presenting;
    } else if (game_mode == GameMode::intro) {
        if (!holds_pause_menu(intro_overlay_stack)) {
            update_intro_timer(dt);
            advance_transitions = presenting;
        }
    }
    if (advance_transitions) update_screen_transitions(shown_dt);

    game_hooks.headless_run_rollover();
    if (!presenting) return;

    update_camera();
    advance_music();
    const bool muted = (game_mode == GameMode::battle && holds_pause_menu(g.ui.overlay_stack)) ||
                       (game_mode == GameMode::intro && holds_pause_menu(intro_overlay_stack));
    if (muted != sound_groups_paused) {
        for (SoundGroup group : {sound_group_battlefield, sound_group_camp, sound_group_ambient, sound_group_intro})
            pause_sound_group(group, muted);
        sound_groups_paused = muted;
    }
    update_audio(shown_dt);

    if (!skip_menu_checked) {
        skip_menu_checked = true;
        if (has_command_line_option("-skip_menu")) start_normal_session(first_save_slot, false);
    }
}

void reset_game_update_for_tests() {
    sound_groups_paused = false;
    skip_menu_checked = false;
}
