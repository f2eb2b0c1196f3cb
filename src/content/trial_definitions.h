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

inline constexpr int trial_definition_count = 8;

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
