// The single record of the running game: the saved progress, the player's
// attributes, the camp and battle units, the physics worlds, the view and
// level flow, every transient list of the battle and the session's interface
// state. There is one global instance, game_state; further instances are
// temporaries (the fresh record a session reset moves in, the copy a prestige
// takes, the records saves are read into).
#pragma once
#include <array>
#include <cfloat>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/attributes.h"
#include "content/spell_definitions.h"
#include "content/tip_definitions.h"
#include "content/totem_definitions.h"
#include "content/trial_definitions.h"
#include "content/upgrade_definitions.h"
#include "physics/physics.h"
#include "render/camera.h"
#include "render/effects.h"
#include "state/ability_records.h"
#include "state/battle_records.h"
#include "state/card_records.h"
#include "state/onboarding_records.h"
#include "state/progression_records.h"
#include "state/unit.h"

// A spell slot's cooldown timer in a new game: a day, longer than any
// cooldown, so every spell is ready.
inline constexpr float spell_timer_at_start = 86400;

// What a session plays: the main game, a trial or a mission; each keeps its
// own save file.
enum class SessionMode : int32_t { normal = 0, trial = 1, mission = 2 };

// Where a mission session is: the cards are being chosen, the hand is in
// play, the hero has been played, or the level has ended.
enum class MissionPhase : int32_t { choosing = 0, hand = 1, hero_played = 2, ended = 3 };

// The camp building the interface has selected; numbered apart from the
// training buildings' CampBuilding.
enum class SelectedBuilding : int32_t { hut = 0, barracks = 1, temple = 2, none = 3 };

// Screens opened over the battle, last on top.
enum OverlayId : int32_t {
    OVERLAY_PAUSE_MENU = 0,
    OVERLAY_SETTINGS = 1,
    OVERLAY_QUIT_CONFIRM = 2,
    OVERLAY_LEAVE_TO_TITLE_CONFIRM = 3,
    OVERLAY_CARD_OFFER = 4,
    OVERLAY_PRESTIGE_CONFIRM = 5,
    OVERLAY_TRIALS = 6,
    OVERLAY_TRIAL_IN_PROGRESS = 7,
    OVERLAY_TRIAL_COMPLETED = 8,
    OVERLAY_CONTROLS = 9,
    OVERLAY_TEMPLE = 10,
    OVERLAY_MISSION_REWARDS = 11,
    OVERLAY_RETURN_TO_BATTLEFRONT = 12,
    OVERLAY_CARD_PREVIEW = 13,
    OVERLAY_UNLOCK_NOTICE = 15,
};

// The controls window's tabs: the controls help and the player's attributes.
enum class ControlsTab : int32_t { controls = 0, attributes = 1 };

// The button the prestige tree is being dragged with, if any.
enum class PrestigeDrag : int32_t { none = 0, left = 1, middle = 2 };

// The battle HUD's views (hud_view): the cards view, then one view per vendor
// in vendor order; the accursed elf's is the prestige view.
inline constexpr int32_t hud_view_cards = 0;
inline constexpr int32_t hud_view_first_vendor = 1;
inline constexpr int32_t hud_view_of_vendor(int32_t vendor) { return hud_view_first_vendor + vendor; }
inline constexpr int32_t hud_view_last_vendor = hud_view_of_vendor(vendor_hallowmancer);
inline constexpr int32_t hud_view_prestige = hud_view_of_vendor(vendor_accursed_elf);
inline constexpr bool is_vendor_view(int32_t view) {
    return view >= hud_view_first_vendor && view <= hud_view_last_vendor;
}

// The gated features whose new-or-seen state the interface keeps
// (feature_states), in their saved order: the gated vendors from the
// alchemist on (the high shaman is never gated), then the temple in the
// portal, trials and missions.
inline constexpr int32_t feature_of_vendor(int32_t vendor) { return vendor - vendor_alchemist; }
inline constexpr int32_t feature_temple = feature_of_vendor(vendor_accursed_elf) + 1;
inline constexpr int32_t feature_trials = feature_temple + 1;
inline constexpr int32_t feature_missions = feature_trials + 1;
inline constexpr int32_t feature_count = feature_missions + 1;

using UnitMap = std::map<int64_t, Unit>;

// The interface state of one session.
struct SessionUiState {
    uint32_t collected_coin_kinds = 0;  // bit k: a coin of list k was credited
    std::vector<OverlayId> overlay_stack;
    bool card_offer_peek = false;
    float offer_deal_timer = 0;  // the card offer's cards rising in turn, counting down
    float offer_peek_timer = 0;  // the offer folding away to peek, 0 .. 0.2 s
    int32_t hud_view = hud_view_first_vendor;
    int32_t previous_hud_view = hud_view_first_vendor;
    double last_gold_time = std::numeric_limits<double>::lowest();  // battle_seconds of the last gold credit
    float zone_fade = 0;
    // The prestige tree's view: a tree point p shows at pan + zoom x p.
    float prestige_view_pan[2] = {0, -181};
    float prestige_view_zoom = 1.0f;  // 0.25 to 4
    PrestigeDrag prestige_drag_button = PrestigeDrag::none;
    float prestige_drag_start_mouse[2] = {0, 0};  // pointer in view units at the press
    float prestige_drag_start_pan[2] = {0, 0};
    CameraShake camera_shake;
    // One queue for each context a message shows in (every TipContext but never).
    std::vector<OnboardingMessage> onboarding_queues[tip_context_never];
    int32_t tip_shown_flags[tip_definition_count] = {};  // by tip row: 1 once shown (saved)
    int32_t feature_states[feature_count] = {};  // new-or-seen states of the gated features
    SelectedBuilding selected_building = SelectedBuilding::none;
    float hover_card_timer = 0;
    bool hover_card_shown = false;
    int64_t hover_unit_id = 0;
    bool trial_was_completed = false;  // the running trial was completed in the main game before
    bool trial_running = false;        // its win is still to come: gold counts toward trial_reward_gold
    int32_t trials_page = 1;
    TrialId viewed_trial = trial_none;
    int32_t trials_tab = 0;
    ControlsTab controls_tab = ControlsTab::controls;
    int32_t controls_page = 1;  // 1-based page of its attributes tab
    int32_t mission_reward_choice = 0;
    int64_t mission_reward_value = 0;
    int64_t selected_unit_id = 0;  // friendly unit chosen for a chieftain ability
    bool level_entry_active = false;
    std::string level_entry_text;
    int64_t level_list_scroll[3] = {0, 0, 0};
};

// The flash of the drunken master trial.
struct TrialFlash {
    bool active = false;
    float gap = 2.0f;
    float left = 0;
    float length = 0;
    float intensity = 0;
};

// The view's scroll to the right of the field centre, following the front.
struct FrontScroll {
    float offset = 0;
    float target = 0;
    float velocity = 0;
};

// The field's static collision chain.
struct FieldChain {
    b2BodyId body = b2_nullBodyId;
    std::vector<b2Vec2> points;
};

// One of the four training buildings of the base camp: the camp units
// waiting to come out of its door, front first, and its ambient loop.
struct BuildingQueue {
    std::vector<int64_t> unit_ids;
    double elapsed = 0;   // seconds the front unit has trained; 0 while empty
    double duration = 0;  // training time of the front unit, refreshed every tick
    int32_t ambient_sound = 0;  // sound instance handle, 0 none
    double ambient_fade = 0;    // 0..0.5
    bool ambient_on = true;
};

// The timed arrival sequence.
struct ArrivalSequence {
    float arrival_countdown = 0;
    float x = 0, y = 0;
    int32_t loop_sound = 0;
    int32_t implosion_sound = 0;
};

struct GameState {
    SessionUiState ui;

    // Progress and currencies.
    int32_t max_level = 1;
    int32_t current_level = 1;
    bool auto_advance = true;
    double gold = 0;
    double trial_gold = 0;
    double trial_reward_gold = 0;
    double blight = 0;
    // By upgrade row.
    std::vector<uint32_t> upgrade_levels = std::vector<uint32_t>(size_t(upgrade_definition_count), 0);
    std::array<bool, upgrade_definition_count> upgrade_flags{};
    // The upgrade list's own state, not saved: when each row was last shown
    // unaffordable (battle_seconds; its button flashes when it turns
    // affordable) and the page each vendor view shows.
    std::vector<double> upgrade_unaffordable_time =
        std::vector<double>(size_t(upgrade_definition_count), std::numeric_limits<double>::lowest());
    std::array<int32_t, 6> upgrade_list_pages{};
    std::vector<PrestigePurchase> prestige_purchases;  // parallel to the prestige-tree nodes
    int32_t session_seed = 0;
    int32_t prestige_count = 0;
    int32_t kill_buff_total = 0;
    int32_t cards_played = 0;       // every play; the starting card counts too
    int32_t free_cards_played = 0;  // plays from a free offer
    int32_t draws_since_legendary = 0;  // offers in a row without a legendary card, 0..6
    int32_t fireball_tip_count = 0;
    // The power-cap warning has shown once: remembered for good (kept over a
    // dark rebirth, saved), and what earns the warband-power tip.
    bool warband_power_seen = false;
    bool warpath_enabled = false;
    bool oversurge_enabled = false;
    bool oversurge_locked = false;
    float oversurge_point[2] = {0, 0};  // fractions of the window
    std::string mod_id;
    std::string mod_title;
    std::map<int64_t, Card> warband;
    std::vector<Card> card_queue;  // handed out first, front first; a play removes the front
    std::vector<Card> enshrined_cards;
    // The card offer. The saved fields let a session start rebuild an offer
    // that was open when the game was saved.
    std::vector<Card> offered_cards;      // what the offer overlay shows
    std::vector<Card> first_offer_cards;  // the draw as first offered; rerolls keep it
    bool offer_open_on_load = false;      // read from a save taken with the offer open
    bool offer_is_free = false;
    bool offer_is_chieftain = false;
    int32_t offer_rerolls = 0;
    int32_t offer_rarity_counter = 0;  // the draws_since_legendary the draw used
    int32_t offer_min_rarity = 0;
    std::array<float, spell_slot_count> spell_cooldown_timers = [] {
        std::array<float, spell_slot_count> timers;
        timers.fill(spell_timer_at_start);
        return timers;
    }();
    CardChieftain chieftain;
    double battlefield_x = 0;
    TrialId trial_index = trial_none;
    bool trial_marks[trial_definition_count] = {};
    TrialId requested_trial = trial_none;  // asked for while another trial runs; waits for the question
    PendingResults pending_results;     // side-session results the main save has not taken yet
    int32_t mission_id = 0;
    bool mission_in_progress = false;  // kept as saved; the mission result merge clears it
    double mission_gold_reward = 0;
    double mission_blight_reward = 0;
    SessionMode session_mode = SessionMode::normal;
    MissionPhase mission_phase = MissionPhase::choosing;
    std::vector<Card> mission_card_pool;  // the cards the mission picker offers
    std::set<int64_t> mission_card_ids;
    std::vector<Card> mission_deck;  // not yet dealt; drawn from the back
    std::vector<Card> mission_hand;
    int32_t hand_drag_index = -1;  // the held hand card, -1 none
    int32_t mission_power = 0;
    int32_t mission_power_max = 0;
    // The hero's health share, carried from one mission level to the next. A
    // hero fielded before any level has ended comes at full health.
    double hero_health_fraction = 1.0;
    bool warband_deployed = false;
    int32_t level_kill_buff = 0;
    int32_t losses_in_row = 0;

    // View, level flow and worlds.
    float zoom = 1.0f;  // 1.0 to 1.6
    float smoothed_zoom = 1.0f;
    float zoom_velocity = 0;
    float level_change_timer = 0;
    int32_t level_change_delta = 1;
    float zone_fade_timer = 0;
    float banner_timer = 0;
    float warpath_banner_timer = 0;
    float retry_banner_timer = 0;
    int64_t last_played_seconds = 0;
    int64_t save_slot = -1;
    b2WorldId battle_world = b2_nullWorldId;
    b2WorldId camp_world = b2_nullWorldId;
    b2WorldId coin_world = b2_nullWorldId;
    b2BodyId field_body = b2_nullBodyId;
    float camera_position[2] = {0, 0};
    float camera_depth = -10;
    float chieftain_ability_clock = FLT_MAX;
    std::vector<DamageLink> damage_links;
    std::vector<int64_t> chieftain_bound_units;
    AchievementBattleStats achievement_stats;
    float level_end_delay = 0;
    FrontScroll front_scroll;
    std::string terrain_key;
    AttributeTable player_attributes{};
    UnitMap camp_units;
    UnitMap battle_units;
    std::array<std::vector<int64_t>, totem_kind_count> placed_totems;  // by totem kind, ascending ids

    // Input, abilities and battle lists.
    int32_t fire_pressed = 0;  // bit sets of input sources
    int32_t fire_held = 0;
    int32_t secondary_shot_held = 0;
    bool shift_held = false;
    int32_t pending_spell_slot = spell_slot_none;
    bool camp_drag_active = false;
    float camp_drag_time = 0;
    double fireball_clock = std::numeric_limits<double>::infinity();
    std::vector<PlayerFireball> player_fireballs;
    std::vector<Blizzard> blizzards;
    std::vector<BlizzardShard> blizzard_shards;
    int32_t blizzard_sound = 0;
    TrialFlash trial_flash;
    float inferno_timer = 0;
    std::array<std::vector<Coin>, coin_list_count> coin_lists;
    std::vector<Chest> chests;
    std::vector<Collector> collectors;
    float bird_spawn_timer = std::numeric_limits<float>::infinity();
    std::vector<Bird> birds;
    std::vector<Projectile> projectiles;
    std::vector<ChainAttack> chain_attacks;
    std::vector<PotionArea> potion_areas;
    BattleStatistics battle_statistics;
    float coin_sound_time = -std::numeric_limits<float>::infinity();
    int32_t wave_gold_value = 0;
    int32_t warpath_ally_deaths = 0;
    int32_t level_ally_deaths = 0;
    bool warpath_active = false;
    int32_t warpath_start_level = 0;
    int32_t warpath_waves = 0;
    int32_t warpath_wave_gold = 0;
    std::vector<int32_t> warpath_wave_golds;
    std::vector<int32_t> pending_chest_gold;
    b2BodyId coin_arena_body = b2_nullBodyId;
    FieldChain field_chain;
    std::vector<FloatingText> floating_texts;
    std::vector<Well> wells;
    std::deque<TotemEvent> totem_event_queue;
    std::deque<TotemEvent> totem_schedule;
    std::deque<double> totem_activation_window;
    // Seconds until the amethyst idol's and the obsidian fox's triggers may
    // fire again; they run on below zero.
    float amethyst_idol_cooldown = 0;
    float obsidian_fox_cooldown = 0;
    std::deque<SpawnRequest> spawn_requests;
    PathMoverSet camp_paths{{}, true};  // the walks out of the buildings, smoothed
    std::array<BuildingQueue, 4> building_queues;
    int32_t level_start_count = 0;
    bool free_level_choice = false;
    double battle_time = 0;  // advanced by battle_tick
    double run_gold = 0;
    std::vector<int32_t> unlock_notices;
    EffectSystem battle_effects;
    EffectSystem camp_effects;
    ArrivalSequence arrival;
};

extern GameState game_state;

// Constructs `record` with the defaults above (the player table empty).
void init_game_state(GameState& record);
// Releases every list and map of `record`, leaving it at its defaults.
void destroy_game_state(GameState& record);
// Member-wise deep copy: lists and maps copy their elements.
void copy_game_state(GameState& target, const GameState& source);

// The program's top-level mode: which screens run and what the scene shows.
// `none` is no mode of the game: a test's bare board, under no game screen.
enum class GameMode : int32_t { title = 0, battle = 1, intro = 2, none = 3 };
extern GameMode game_mode;
