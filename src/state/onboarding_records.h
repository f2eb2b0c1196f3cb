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
    bool is_contextual_tip = false;  // a row of the tip table, not a note
    // Seconds its trigger has gone against how the message stands: failing
    // while it shows, holding while it waits withdrawn. Only a change that
    // lasts counts (onboarding_trigger_settle_seconds), so a trigger that
    // drops or comes back for a moment changes nothing on screen.
    double unsettled_seconds = 0;
    // Rolled up because its trigger stopped holding: it unrolls again once
    // the trigger has held for the settle time.
    bool withdrawn = false;
    // Above 0 while it rolls up because its trigger stopped holding: the
    // lifetime it gets back to wait with for its next showing.
    double withdrawn_lifetime = 0;
};
