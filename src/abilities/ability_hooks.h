// Calls the abilities make into the achievements, which sit above them: a
// spell cast, a totem activation, a bird killed. The record's one definition,
// filled with the real functions, lives in game/ability_hooks.cpp, so every
// program has them without a set-up call and they run exactly where the
// abilities call them. A test may swap an entry and put it back.
#pragma once
#include <cstdint>

struct AbilityHooks {
    // A spell cast from slot 0..2 counts toward the spell achievements.
    void (*log_achievement_event)(int32_t spell_slot);
    // A totem of kind 0..35 activated.
    void (*on_totem_activation_achievements)(int32_t totem_kind);
    // A bird killed: the store's statistic and the bird achievement.
    void (*count_bird_kill)();
};

extern AbilityHooks ability_hooks;
