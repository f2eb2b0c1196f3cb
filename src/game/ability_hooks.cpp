/*
 * Points the abilities' hook record at the achievement functions by constant initialisation,
 * before dynamic initialisers run.
 */
#include "abilities/ability_hooks.h"

#include "progression/achievements.h"

constinit AbilityHooks ability_hooks = {
    .log_achievement_event = log_achievement_event,
    .on_totem_activation_achievements = on_totem_activation_achievements,
    .count_bird_kill = count_bird_kill,
};
