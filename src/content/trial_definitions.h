// The eight trials: side runs under changed rules with a permanent reward.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/content_definition.h"

struct TrialProgress {
    std::string text;
    float fraction = 0.0f;  // 1 or more: the trial is won
};

using TrialProgressCallback = void (*)(TrialProgress& out, int32_t table_offset);

struct TrialDefinition {
    uint8_t enabled = 1;
    std::string key;
    std::vector<std::string> description_values;
    std::string icon;
    TrialProgressCallback progress = nullptr;
    std::vector<AttributeModifier> restrictions;
    std::vector<AttributeModifier> rewards;
};

// The trials by their row in the trial table (a saved trial index names a
// row); trial_none is held while no trial runs.
enum TrialId : int32_t {
    trial_artillery_master = 0,
    trial_berserk_mode = 1,
    trial_chibi_swarm = 2,
    trial_exterminator = 3,
    trial_collateral_damage = 4,
    trial_cleansing_fire = 5,
    trial_action_star = 6,
    trial_drunken_master = 7,
    trial_none = INT32_MAX,
};
inline constexpr int trial_definition_count = trial_drunken_master + 1;

// A row of the table: not trial_none, nor a number read from outside it.
inline bool is_trial(TrialId trial) { return trial >= 0 && trial < trial_definition_count; }

// Every trial measures its progress from the game state, which sits above the
// tables: progression owns that function (progression/trial_progress) and
// hands it over in this record, whose one definition, constant-initialised
// with it, is there.
struct TrialHooks {
    TrialProgressCallback level_60_progress;  // the run is won once level 60 is won
};
extern TrialHooks trial_hooks;

// Rebuilds game_content.trial_definitions.
void build_trial_definitions();
