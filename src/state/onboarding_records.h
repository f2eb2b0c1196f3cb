// The onboarding message the game state queues for the shaman's parchment.
// Plain data; its behaviour lives in ui/onboarding/onboarding.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/tip_definitions.h"

using OnboardingArrow = TipPointer;

struct OnboardingMessage {
    std::string text;      // shown as it is (already translated); empty for tips
    std::string text_key;  // translated when drawn, its placeholders filled
    std::map<std::string, TipTextCallback> placeholders;
    double lifetime = 0;  // seconds until it is erased
    double elapsed = 0;   // seconds shown
    float x = 0, y = 0;   // requested parchment position: x of its centre, y of its lower edge
    std::vector<OnboardingArrow> arrows;
    bool opening_sound_played = false;
    bool closing_sound_played = false;
    TipPredicate trigger = nullptr;  // the tip's own trigger: while it fails the message waits unseen
    TipPredicate dismiss = nullptr;  // "got-it" shows only while this holds (always when absent)
    int32_t tip = 0;  // 1 a contextual tip
    // Above 0 while it rolls up because its trigger stopped holding: the
    // lifetime it gets back to wait with for its next showing.
    double withdrawn_lifetime = 0;
};
