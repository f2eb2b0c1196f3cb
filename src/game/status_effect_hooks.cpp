/*
 * Points the battle code's rupture hook at the achievements handler.
 */
#include "battle/units/status_effect_hooks.h"

#include "progression/achievements.h"

StatusEffectHooks status_effect_hooks = {&on_enemy_ruptured_achievements};
