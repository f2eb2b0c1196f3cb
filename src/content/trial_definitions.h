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

// Rebuilds game_content.trial_definitions.
void build_trial_definitions();
