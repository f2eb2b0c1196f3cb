/*
 * Begins, replaces and ends the session held in the global game_state. start_session empties the
 * state, fills it from a new game or a save, prepares camp and upgrades, and then starts the level
 * and builds the field bodies. perform_prestige takes the same path but carries a chosen set of
 * fields over from a copy. Saving comes before reset_session_state wherever progress must last,
 * because the reset leaves nothing of the old session.
 */
#include "game/session_flow.h"

#include <algorithm>

#include "abilities/chests.h"
#include "abilities/coins.h"
#include "audio/music_playlists.h"
#include "audio/sound_play.h"
#include "battle/camp/base_camp.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/path_movers.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "game/level_flow.h"
#include "game/start_up.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "platform/frame_driver.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "progression/card_draws.h"
#include "progression/feature_states.h"
#include "progression/game_save.h"
#include "progression/prestige_blight.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "ui/camp/camp_input.h"
#include "ui/onboarding/onboarding.h"
#include "ui/ui_root.h"

namespace {

// Every way a save can fail to load stops with this code; the text after it
// says which: damaged, of a newer version, or refused by the system (with
// its reason).
constexpr const char* save_load_error = "Error S78 while loading a save file.";
// Seven days of 24 hours of 60 minutes: the most that offline gold pays for.
constexpr int64_t week_minutes = 10080;

// The field walls, the coin arena and the camp's field chain at the current zoom.
void build_level_bodies() {
    create_bounds_body();
    create_coin_arena();
    build_field_collision();
}

// Refunds levels [from, to) of an upgrade row: gold as credited gold, blight
// back to the blight.
void refund_upgrade_levels(int32_t row, uint32_t from, uint32_t to) {
    // The cost of a step is looked up by the level it starts from, so going from 5 to 8 refunds
    // the costs at 5, 6 and 7. An empty range refunds nothing.
    for (uint32_t level = from; level < to; ++level) {
        double gold = 0, blight = 0;
        upgrade_cost(row, int32_t(level), gold, blight);
        credit_gold(gold);
        game_state.blight += blight;
    }
}

void switch_to_title_music() {
    if (headless_mode) return;
    switch_music_playlist(music_list_title);
    play_terrain_ambient(terrain_wastelands);
}

}  // namespace

// Used only when the caller gives no seed. The product is cut to 32 bits and so wraps, and two
// games begun within the same millisecond get the same seed.
uint32_t (*new_game_seed)() = [] { return uint32_t((now_ns() / 1000000) * 104); };

int64_t offline_gold_minutes(int64_t now_seconds, int64_t last_played_seconds) {
    // Signed: a saved time in the future (a clock set back, a copied save)
    // pays nothing instead of wrapping round to a full week.
    const int64_t minutes = now_seconds / 60 - last_played_seconds / 60;
    // Both times are cut to whole minutes before the subtraction, so going from second 119 to
    // second 120 already counts as one minute. A gap of 20000 minutes is paid as 10080.
    return std::clamp<int64_t>(minutes, 0, week_minutes);
}

void reset_session_state() {
    GameState& g = game_state;
    // Bodies are destroyed while their worlds still exist, and the units are dropped only
    // afterwards.
    for (auto& [id, unit] : g.battle_units) destroy_unit_body(g.battle_world, unit);
    forget_unit_search_list();
    g.battle_units.clear();
    for (auto& [id, unit] : g.camp_units) destroy_unit_body(g.camp_world, unit);
    g.camp_units.clear();
    clear_path_movers(g.camp_paths);
    // The sound handles live in the state that is about to be replaced; after that these loops
    // could no longer be stopped through them.
    for (BuildingQueue& queue : g.building_queues) queue.ambient_sound = stop_sound_instance(queue.ambient_sound);
    clear_birds();
    destroy_physics_worlds();
    GameState fresh;
    init_game_state(fresh);
    // The new state is moved into the same global object, so `g` and other references to
    // game_state itself stay valid. References to things inside the old state do not.
    game_state = std::move(fresh);
    g.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
    // The worlds are created after the move, which would otherwise overwrite their handles.
    g.battle_world = create_physics_world();
    g.camp_world = create_physics_world();
    g.coin_world = create_coin_world();
}

void give_starting_card() {
    GameState& g = game_state;
    g.cards_played += 1;
    // After a prestige the player chooses from a free draw that includes a chieftain, instead of
    // getting the fixed starting unit.
    if (g.prestige_count > 0) {
        g.ui.hud_view = hud_view_cards;
        draw_cards({.free_draw = true, .offer_free = true, .chieftain = true});
        return;
    }
    Card card;
    init_card(card);
    card.kind = UnitOrTotem::unit;
    card.definition = starting_unit_row;
    card.active = true;
    card.placed = true;
    const float depth = game_content.unit_definitions[starting_unit_row].formation_position;
    // Places the unit by its formation depth: 1 gives x = 554 and 0 gives x = 724.
    card.camp_position[0] = 554.0f + 170.0f * (1.0f - depth);
    card.camp_position[1] = 320.0f;
    add_warband_card(g.warband, card);
}

void setup_level_entities() {
    GameState& g = game_state;
    // start_level sets the zoom only when the zone changes, so a session that begins within a zone
    // depends on this line.
    g.zoom = zoom_for_max_level(g.max_level);

    const bool has_chieftain_card = std::any_of(g.warband.begin(), g.warband.end(), [](const auto& entry) {
        const Card& card = entry.second;
        const UnitDefinition* d = card.kind == UnitOrTotem::unit ? find_unit_definition(card.definition) : nullptr;
        return d && d->kind == unit_kind_chieftain;
    });
    // Gives the chieftain's card back when the state has a chieftain but the warband holds no such
    // card, except while its enchantments are active.
    if (!has_chieftain_card && g.chieftain.present && !g.chieftain.enchantments_active) {
        Card card;
        init_card(card);
        card.kind = UnitOrTotem::unit;
        card.definition = chieftain_card_unit_row;
        add_warband_card(g.warband, card);
        // Picks one of nine abilities from the seed; the second modulo keeps a negative seed in
        // 0..8, so -1 gives 8.
        g.chieftain.ability = ((g.chieftain.seed % 9) + 9) % 9;
    }

    g.ui.hud_view = g.ui.previous_hud_view = hud_view_first_vendor;
    // Comes before the camp units are spawned. start_session also depends on it, as it reads the
    // gold gain once this function is done.
    recompute_all_attributes();
    for (const auto& [id, card] : g.warband) spawn_camp_unit(card);
    update_formation();
    update_feature_seen_states(true);

    // Levels above a row's cap (a lowered cap) and every level of vendor 5
    // are given back.
    const auto& rows = game_content.upgrade_definitions;
    // The saved levels and the content's rows may differ in number, so the loop stops at the
    // shorter list.
    for (size_t row = 0; row < rows.size() && row < g.upgrade_levels.size(); ++row) {
        uint32_t& level = g.upgrade_levels[row];
        // A cap below 1 means the row has no cap. A level of 12 with a cap of 10 refunds the steps
        // at 10 and 11 and leaves 10.
        if (rows[row].max_level >= 1 && level > uint32_t(rows[row].max_level)) {
            refund_upgrade_levels(int32_t(row), uint32_t(rows[row].max_level), level);
            level = uint32_t(rows[row].max_level);
        }
        // Runs after the cap, so a row that meets both conditions is refunded in two ranges that
        // do not overlap.
        if (rows[row].vendor == vendor_accursed_elf) {
            refund_upgrade_levels(int32_t(row), 0, level);
            level = 0;
        }
    }
}

// `start` must not refer to anything inside game_state, since the state is replaced before most of
// it is read.
void start_session(int32_t slot, const SessionStart& start) {
    const TrialParameters& trial = start.trial;
    const MissionParameters& mission = start.mission;
    const std::string& custom_name = start.custom_name;
    bool new_game = start.new_game;
    reset_session_state();
    GameState& g = game_state;
    g.save_slot = slot;

    SessionMode mode = SessionMode::normal;
    // A trial wins over a mission if both are marked active.
    if (trial.active) {
        mode = SessionMode::trial;
        g.trial_index = trial.trial_index;
        g.ui.trial_was_completed = trial.was_completed;
        g.ui.trial_running = trial.running;
    } else if (mission.active) {
        mode = SessionMode::mission;
        g.mission_id = mission.mission_id;
    }
    g.session_mode = mode;

    // A save folder that exists but cannot be listed may hold the player's
    // whole game: neither a new game nor older progress starts on top of it,
    // and nothing is written. A fast simulation's new game touches no save.
    const bool reads_or_writes_saves = uint64_t(slot) < save_slot_count && (updates_per_frame == 0 || !new_game);
    // A negative slot becomes a huge unsigned number and so falls outside the save slots.
    if (reads_or_writes_saves) {
        const std::string unreadable = unreadable_save_folder(custom_name);
        if (!unreadable.empty()) fatal_error(0, std::string(save_load_error) + " Cannot read the save folder " + unreadable);
    }

    // A slot with nothing saved in it has nothing to continue: it starts as a
    // new game rather than failing as a damaged save.
    if (!new_game && !save_file_exists(uint64_t(slot), mode, custom_name)) new_game = true;

    if (new_game) {
        g.mod_id.clear();
        g.mod_title.clear();
        g.session_seed = int32_t(start.seed ? *start.seed : new_game_seed());
        init_content_tables();
        if (mode == SessionMode::mission && !mission.cards.empty()) {
            const size_t n = mission.cards.size();
            g.mission_card_pool.clear();
            // Repeats the cards in turn until the pool has at least 12: five cards go in twice and
            // the first two a third time, while 15 cards go in once each. The warband below gets
            // each card once.
            for (size_t i = 0; i < std::max<size_t>(12, n); ++i) g.mission_card_pool.push_back(mission.cards[i % n]);
            g.warband.clear();
            for (const Card& card : mission.cards) add_warband_card(g.warband, card);
            g.mission_gold_reward = mission.gold_reward;
            g.mission_blight_reward = mission.blight_reward;
        } else {
            give_starting_card();
        }
        save_current_game();
    } else {
        std::string detail;
        const std::string file = save_file_name(uint64_t(slot), mode, custom_name);
        // Continuing older progress past a newer version's save or one that
        // cannot be read would bury the player's game under it.
        switch (load_save_slot(uint64_t(slot), mode, custom_name, g, detail)) {
        // The other cases have no break; they rely on fatal_error not returning.
        case SaveLookup::loaded: break;
        case SaveLookup::newer_version:
            fatal_error(0, std::string(save_load_error) + " " + file + " was written by a newer version of the game (" +
                               detail + "); it is left as it is. Play it with that version.");
        case SaveLookup::folder_unreadable:
            fatal_error(0, std::string(save_load_error) + " Cannot read the save folder " + detail);
        case SaveLookup::file_unreadable:
            fatal_error(0, std::string(save_load_error) + " Cannot read the save file " + detail);
        case SaveLookup::none:
            fatal_error(0, std::string(save_load_error) + " Save file was corrupted: no revision of " + file +
                               " passes its checks.");
        }
        // Cleared after the load, so that values which came with the save do not stay.
        g.mod_id.clear();
        g.mod_title.clear();
        reset_global_texts();
        init_content_tables();
    }

    if (mode == SessionMode::trial)
        std::copy(std::begin(trial.tip_shown_flags), std::end(trial.tip_shown_flags), g.ui.tip_shown_flags);
    if (mode == SessionMode::mission)
        std::copy(std::begin(mission.tip_shown_flags), std::end(mission.tip_shown_flags), g.ui.tip_shown_flags);

    game_mode = GameMode::battle;
    if (!headless_mode) switch_music_playlist(music_list_battle);

    // Credited before the save further down, so the reward is part of the first save of this
    // session.
    if (start.reward.apply) {
        credit_gold(start.reward.gold);
        g.blight += start.reward.blight;
        if (start.reward.enshrine) g.enshrined_cards.push_back(start.reward.card);
    }

    // A zero time means that there was no earlier play. Sessions with a custom name earn no
    // offline gold.
    const bool offline_gold_due = g.last_played_seconds != 0 && custom_name.empty();
    setup_level_entities();
    if (offline_gold_due) {
        const int64_t minutes = offline_gold_minutes(session_clock_seconds(), g.last_played_seconds);
        // Needs the attributes worked out by setup_level_entities above: 90 minutes at max_level
        // 20 with a gain of 1.5 give 2700 gold.
        const double gold = double(minutes) * double(g.max_level) * g.player_attributes[attribute_gold_gain].value;
        // Back within the minute (out of a trial, say) nothing was collected,
        // and a note of "0 gold" would only be in the way.
        if (gold > 0)
            queue_onboarding_message(translate_with_argument("gold-collected", format_number_short(gold, 2)), "", {},
                                     2.0, 250, -158, {}, nullptr, nullptr, false);
        credit_gold(gold);
    }

    save_current_game();
    start_level(g.current_level);
    // start_level builds these bodies only on a change of zone past level 1, so they are built
    // here for every session.
    build_level_bodies();

    // Waits until start_level is done, as that removes chests outside the field. The list is
    // cleared explicitly because a moved-from vector has no guaranteed content. Amounts are halved
    // and rounded as for the warpath's chests.
    if (!g.pending_chest_gold.empty()) {
        const std::vector<int32_t> pending = std::move(g.pending_chest_gold);
        g.pending_chest_gold.clear();
        for (int32_t gold : pending)
            if (gold > 0) drop_reward_chests(std::max(1, int32_t(gold * 0.5 + 0.5)), 0.66f);
        save_current_game();
    }

    // Opens the offer again as it was saved, with its price, lowest rarity and rerolls. This comes
    // after setup_level_entities, which would switch the view back to the vendor.
    if (g.offer_open_on_load) {
        g.ui.hud_view = hud_view_cards;
        draw_cards({.free_draw = true,
                    .offer_free = g.offer_is_free,
                    .min_rarity = g.offer_min_rarity,
                    .chieftain = g.prestige_count != 0 && !g.chieftain.present,
                    .rerolls = g.offer_rerolls,
                    .restore = true});
    }
}

void start_normal_session(int32_t slot, bool new_game) {
    start_session(slot, {.new_game = new_game});
}

void return_to_main_menu() {
    stop_sound_group(sound_group_battlefield);
    stop_sound_group(sound_group_camp);
    stop_sound_group(sound_group_intro);
    // Must come before reset_session_state at the end, or an empty state would be saved.
    save_current_game();
    game_mode = GameMode::title;
    title_state = TitleState{};
    switch_to_title_music();
    reset_session_state();
}

void quit_game() {
    save_current_game();
    // Only raises a flag; nothing is torn down here, so the caller carries on with the state
    // intact.
    quit_requested = true;
}

void perform_prestige() {
    GameState& g = game_state;
    // Worked out while the finished run's state is still in place; after the reset there would be
    // nothing to measure.
    const double gain = prestige_blight_gain();
    // Fields not copied back below start again as in a new game, among them max_level, the warband
    // and the chieftain. A new field that should outlast a prestige needs its own line here.
    GameState copy;
    copy_game_state(copy, g);
    reset_session_state();

    g.session_seed = copy.session_seed;
    g.draws_since_legendary = copy.draws_since_legendary;
    g.prestige_count = copy.prestige_count;
    g.warband_power_seen = copy.warband_power_seen;
    g.warpath_enabled = copy.warpath_enabled;
    g.oversurge_enabled = copy.oversurge_enabled;
    g.oversurge_locked = copy.oversurge_locked;
    g.oversurge_point[0] = copy.oversurge_point[0];
    g.oversurge_point[1] = copy.oversurge_point[1];
    g.save_slot = copy.save_slot;
    g.battle_time = copy.battle_time;
    g.blight = copy.blight;
    const auto& rows = game_content.upgrade_definitions;
    for (size_t row = 0; row < rows.size() && row < g.upgrade_levels.size() && row < copy.upgrade_levels.size(); ++row)
        if (rows[row].kept_over_prestige) g.upgrade_levels[row] = copy.upgrade_levels[row];
    // The portal plateau is carried over whatever its kept_over_prestige says, and is at least 1
    // afterwards: 0 becomes 1 and 4 stays 4.
    if (!g.upgrade_levels.empty() && !copy.upgrade_levels.empty())
        g.upgrade_levels[upgrade_row_portal_plateau] =
            std::max<uint32_t>(copy.upgrade_levels[upgrade_row_portal_plateau], 1);
    g.prestige_purchases = copy.prestige_purchases;
    std::copy(std::begin(copy.ui.tip_shown_flags), std::end(copy.ui.tip_shown_flags), g.ui.tip_shown_flags);
    std::copy(std::begin(copy.trial_marks), std::end(copy.trial_marks), g.trial_marks);
    g.trial_index = copy.trial_index;
    // Enshrined cards become the queue of the new run, while its own enshrined list starts empty.
    g.card_queue = copy.enshrined_cards;
    copy = GameState{};

    uint32_t seed = uint32_t(g.session_seed);
    // The next seed is derived from the last one and not from the clock, so the same first seed
    // leads to the same chain of seeds.
    g.session_seed = int32_t(seeded_random_u32(seed));
    // Must be raised before give_starting_card and start_level, which both choose their path by
    // it.
    g.prestige_count += 1;
    g.blight += gain;

    recompute_all_attributes();
    // Runs before give_starting_card, because it sets the view to the vendor and would hide the
    // card offer opened there.
    setup_level_entities();
    give_starting_card();
    start_level(g.current_level);
    build_level_bodies();
}
