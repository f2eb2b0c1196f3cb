// What status effects report upward. Achievements belong to progression,
// above the battle, so the battle calls them through this record; its one
// definition, holding the real functions, lives in game/.
#pragma once

struct Unit;

struct StatusEffectHooks {
    // An enemy was ruptured: counts toward the ruptures achievement.
    void (*enemy_ruptured)(const Unit& unit);
};
extern StatusEffectHooks status_effect_hooks;
