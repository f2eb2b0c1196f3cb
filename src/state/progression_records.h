// The progression records the game state holds: the prestige tree's
// purchases, the achievements' per-battle record and the side session's
// pending results. Plain data; their behaviour lives in progression/.
#pragma once
#include <cstdint>
#include <deque>

#include "content/trial_definitions.h"

// One entry per node of the layout, indexed by node number.
struct PrestigePurchase {
    uint32_t bought = 0;  // non-zero: bought
    bool muted = false;   // the node's can-be-bought notification is silenced
};

// One event in a window: its battle time and what it concerned (a unit id,
// a spell slot, a totem kind; 0 where nothing is kept).
struct AchievementEvent {
    double time = 0;
    int64_t subject = 0;
};
using AchievementWindow = std::deque<AchievementEvent>;

struct AchievementBattleStats {
    double battle_time = 0;   // seconds of this battle
    double warpath_time = 0;  // seconds of the running warpath
    bool fireball_used = false;
    bool spell_used = false;
    bool allied_death = false;  // an allied unit, not a totem, died
    bool boss_seen = false;     // a living boss has been on the field
    double boss_seen_time = 0;
    AchievementWindow enemy_deaths;       // span 3 s
    AchievementWindow fireball_kills;     // span 5 s
    AchievementWindow revivals;           // allied units revived, span 5 s
    AchievementWindow ruptures;           // enemies ruptured, span 3 s
    AchievementWindow spell_casts;        // by slot, span 5 s
    AchievementWindow totem_activations;  // by totem kind, span 3 s
};

// Not saved: lives as long as the side session.
struct PendingResults {
    bool trial_completion = false;
    TrialId trial = trial_none;
    double trial_reward = 0;  // gold
    bool mission_result = false;
    bool mission_won = false;
    int32_t mission = 0;  // the session's mission index
};
