#include "content/trial_definitions.h"

#include "content/game_content.h"
#include "platform/strings.h"

namespace {

AttributeModifier restriction(uint32_t tags, int32_t kind, AttributeKind attribute, ModifierOperation operation,
                              double value, uint8_t inverted = 0) {
    AttributeModifier m;
    m.target_tags = tags;
    m.target_kind = kind;
    m.attribute = attribute;
    m.operation = operation;
    m.values = {value};
    m.inverted = inverted;
    return m;
}

std::string value_text(double value) { return format_number_short(value, 2); }
std::string percent_text(double value) { return format_number_short(value, 2) + "%"; }

}  // namespace

void build_trial_definitions() {
    auto& trials = game_content.trial_definitions;
    for (TrialDefinition& row : trials) row = TrialDefinition{};
    const uint32_t player = unit_tag_player_side, enemy = unit_tag_enemy;
    const int32_t player_kind = unit_kind_player, shaman_kind = unit_kind_shaman;

    TrialDefinition& artillery_master = trials[trial_artillery_master];
    artillery_master.key = "artillery-master";
    artillery_master.description_values = {value_text(4)};
    artillery_master.restrictions = {
        restriction(0, player_kind, attribute_player_fireball_attack_speed, modifier_multiplier, 4.0)};

    TrialDefinition& berserk_mode = trials[trial_berserk_mode];
    berserk_mode.key = "berserk-mode";
    berserk_mode.description_values = {percent_text(30), percent_text(100)};
    berserk_mode.restrictions = {restriction(player, 0, attribute_health, modifier_multiplier, 0.3),
                                 restriction(player, 0, attribute_life_steal, modifier_flat, 1.0)};

    TrialDefinition& chibi_swarm = trials[trial_chibi_swarm];
    chibi_swarm.key = "chibi-swarm";
    chibi_swarm.description_values = {percent_text(25), percent_text(25), value_text(4)};
    chibi_swarm.restrictions = {restriction(enemy, 0, attribute_damage, modifier_multiplier, 0.25),
                                restriction(enemy, 0, attribute_health, modifier_multiplier, 0.25),
                                restriction(enemy, 0, attribute_scale, modifier_multiplier, 0.5),
                                restriction(0, player_kind, attribute_spawn_unit_multiplier, modifier_multiplier, 4.0),
                                restriction(0, player_kind, attribute_spell_regeneration_speed, modifier_multiplier, 4.0)};

    TrialDefinition& exterminator = trials[trial_exterminator];
    exterminator.key = "exterminator";
    exterminator.description_values = {value_text(4)};
    exterminator.restrictions = {restriction(enemy, 0, attribute_cell_division, modifier_flat, 1.0),
                                 restriction(0, shaman_kind, attribute_projectile_chain_count, modifier_flat, 4.0)};

    TrialDefinition& collateral_damage = trials[trial_collateral_damage];
    collateral_damage.key = "collateral-damage";
    collateral_damage.enabled = 0;
    collateral_damage.restrictions = {
        restriction(0, player_kind, attribute_player_fireball_damage, modifier_multiplier, 3.0),
        restriction(0, player_kind, attribute_fireball_hit_friendly_units, modifier_flat, 1.0)};

    TrialDefinition& cleansing_fire = trials[trial_cleansing_fire];
    cleansing_fire.key = "cleansing-fire";
    cleansing_fire.restrictions = {restriction(enemy, 0, attribute_damage, modifier_multiplier, 2.0, 1),
                                   restriction(0, player_kind, attribute_fireball_hit_enemy_units, modifier_flat, -1.0),
                                   restriction(0, player_kind, attribute_fireball_hit_friendly_units, modifier_flat, 1.0),
                                   restriction(0, player_kind, attribute_fireball_healing, modifier_flat, 1.0),
                                   restriction(0, player_kind, attribute_player_fireball_damage, modifier_flat, 20.0)};

    TrialDefinition& action_star = trials[trial_action_star];
    action_star.key = "action-star";
    action_star.enabled = 0;
    action_star.restrictions = {restriction(player, 0, attribute_damage, modifier_multiplier, 3.0),
                                restriction(enemy, 0, attribute_damage, modifier_multiplier, 3.0)};

    trials[trial_drunken_master].key = "drunken-master";

    for (TrialDefinition& row : trials) {
        row.icon = "wip-challenge";
        row.progress = trial_hooks.level_60_progress;
        row.rewards = {restriction(player, 0, attribute_damage, modifier_multiplier, 1.05)};
    }
}
