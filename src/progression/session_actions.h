// The session and level flow as the screens, the auto-player and the trials
// reach it. Starting a session, going to a level, the rebirth and leaving the
// game live in the game layer above them (they reset the battle, the physics
// worlds and the screens), so those callers go through this record of
// function pointers. Its one definition, in the game layer, holds the real
// functions from the start; tests may swap an entry and restore it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/tip_definitions.h"
#include "content/trial_definitions.h"
#include "progression/cards.h"

struct TrialParameters {
    bool active = false;
    TrialId trial_index = trial_none;
    bool was_completed = false;
    bool running = false;  // gold counts toward the trial's reward
    int32_t tip_shown_flags[tip_definition_count] = {};  // the player's, carried into the trial
};

struct MissionParameters {
    bool active = false;
    int32_t mission_id = 0;
    int32_t tip_shown_flags[tip_definition_count] = {};  // all clear: a mission shows its tips afresh
    double gold_reward = 0;
    double blight_reward = 0;
    std::vector<Card> cards;
};

// What a finished mission carries into the session that follows it.
struct RewardCarry {
    bool apply = false;
    double gold = 0;
    double blight = 0;
    bool enshrine = false;
    Card card;
};

// How a session starts; a call names what differs from the slot's normal
// game continued, with nothing carried in.
struct SessionStart {
    bool new_game = false;
    TrialParameters trial{};
    MissionParameters mission{};
    RewardCarry reward{};
    std::string custom_name{};       // empty: the slot's own file
    std::optional<uint32_t> seed{};  // a new game's; none: taken from the clock
};

// Each entry is the game layer's function of the same name (game/session_flow.h
// and game/level_flow.h say what they do).
struct SessionActions {
    void (*start_session)(int32_t slot, const SessionStart& start);
    void (*start_normal_session)(int32_t slot, bool new_game);
    void (*return_to_main_menu)();
    void (*quit_game)();
    void (*perform_prestige)();
    void (*go_to_level)(int32_t level);
    void (*switch_track_and_start_level)(int32_t level);
};
extern SessionActions session_actions;
