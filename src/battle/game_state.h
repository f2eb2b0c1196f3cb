// The single record of the running game. Provisional: it holds the members
// that the platform, rendering, audio and content code read and write; the
// battle simulation fills in the rest of it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/attributes.h"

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

struct CameraShakeState {
    float intensity = 0;
    float duration = 0;
    float elapsed = 0;
    float offset_x = 0, offset_y = 0;
};

// A card of the warband, the offer or the hand.
struct Card {
    uint64_t id = 0;
    int32_t kind = 0;              // 0 unit, 1 totem
    int32_t definition_index = 0;  // unit definition row, or the totem kind
    int32_t rarity = 0;
};

// A unit in the battle or the base camp, referred to by id.
struct Unit {
    uint64_t id = 0;
    int32_t kind = 0;              // 0 unit, 1 totem
    int32_t definition_index = 0;  // unit definition row, or the totem kind
    int32_t spawn_group = 0;
    float position[2] = {};
    bool selected = false;
    bool placed = false;
    float drag_target[2] = {};
    bool returning = false;
    int32_t move_timer = 0;
    bool target_inside_placement_area = false;
    uint64_t body = 0;  // physics body id, 0 = none
    double health = 0;
    AttributeTable attributes{};
};

struct GameState {
    std::vector<OverlayId> overlay_stack;
    int32_t hud_view = 0;           // 0 cards, 1-5 vendors, 6 prestige
    int32_t previous_hud_view = 1;
    int32_t selected_camp_building = 3;  // 3 = none
    int32_t feature_states[7] = {};      // new-or-seen state of HUD views 2-6 (index = view)
    float spell_cooldown_timers[3] = {};
    int32_t pending_spell_slot = 3;      // 3 = none
    uint32_t fire_requested_bits = 0;
    uint32_t fire_held_bits = 0;
    uint32_t secondary_shot_held = 0;
    bool shift_held = false;
    bool camp_drag_active = false;
    float camp_drag_time = 0;
    bool level_entry_active = false;
    std::string level_entry_text;
    std::vector<uint32_t> upgrade_levels = std::vector<uint32_t>(201, 0);
    int32_t highest_level = 1;
    int32_t current_level = 1;
    uint64_t fireballs_shot = 0;
    int32_t levels_lost_in_a_row = 0;
    double run_battle_time = 0;
    double gold = 0;
    double blight = 0;
    uint64_t cards_played = 0;
    uint64_t card_draw_counter = 0;
    uint32_t offering_kill_total = 0;
    uint32_t level_offering_kills = 0;
    int32_t session_kind = 0;        // 0 normal, 1 trial, 2 mission
    int32_t current_trial = 8;       // larger than 7 = none
    int32_t mission_hand_state = 0;
    AttributeTable player_attributes{};  // read through their cached values
    bool oversurge_lock_enabled = false;
    bool oversurge_point_locked = false;
    float oversurge_point[2] = {};
    float camera_position[3] = {0, 0, -10};
    float camera_zoom = 1.0f;
    CameraShakeState camera_shake;
    float trial_screen_effect = 0;
    bool warband_power_tip_flag = false;
    std::map<uint64_t, Unit> camp_units;
    std::map<uint64_t, Unit> battle_units;
    std::map<uint64_t, Card> warband;
    std::vector<Card> card_offer;  // while the card offer is open
};

extern GameState game_state;

// Top-level mode: 0 title, 1 battle, 2 intro.
extern int32_t game_mode;
// Seconds of battle simulated.
extern double battle_time_total;
