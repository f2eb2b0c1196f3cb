/*
 * Builds the trial table in three passes: it resets the rows, gives each trial its own key and
 * rules, then sets the icon, progress function and reward that they share. The description values
 * are texts typed by hand beside the modifiers and are not computed from them, so a changed
 * modifier needs its text changed with it.
 */
#include "content/trial_definitions.h"

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/strings.h"

namespace {

// Shown with the good and the bad sign swapped.
AttributeModifier inverted(AttributeModifier m) {
    // The modifier was passed by value, so only the returned copy carries the mark.
    m.inverted = 1;
    return m;
}

std::string value_text(double value) { return format_number_short(value, 2); }
// Takes a number already in percent, unlike format_percent, which takes a fraction: 30 here
// matches 0.3 there.
std::string percent_text(double value) { return format_number_short(value, 2) + "%"; }

}  // namespace

void build_trial_definitions() {
    auto& trials = game_content.trial_definitions;
    // Clearing first makes a rebuild start from the defaults, with enabled back at 1 and the lists
    // empty. Rows that set no restrictions or description values below rely on this.
    for (TrialDefinition& row : trials) row = TrialDefinition{};

    TrialDefinition& artillery_master = trials[trial_artillery_master];
    artillery_master.key = "artillery-master";
    artillery_master.description_values = {value_text(4)};
    artillery_master.restrictions = {
        player_modifier(attribute_player_fireball_attack_speed, modifier_multiplier, {4.0})};

    TrialDefinition& berserk_mode = trials[trial_berserk_mode];
    berserk_mode.key = "berserk-mode";
    berserk_mode.description_values = {percent_text(30), percent_text(100)};
    // The texts mirror these two entries: a health factor of 0.3 is shown as 30%, and a flat life
    // steal of 1.0 as 100%.
    berserk_mode.restrictions = {tag_modifier(family_friendly, attribute_health, modifier_multiplier, {0.3}),
                                 tag_modifier(family_friendly, attribute_life_steal, modifier_flat, {1.0})};

    TrialDefinition& chibi_swarm = trials[trial_chibi_swarm];
    chibi_swarm.key = "chibi-swarm";
    chibi_swarm.description_values = {percent_text(25), percent_text(25), value_text(4)};
    // Five modifiers share three description values: 25% for enemy damage, 25% for enemy health,
    // and 4, the factor of the last two entries. The halved scale has no value of its own.
    chibi_swarm.restrictions = {tag_modifier(family_enemy, attribute_damage, modifier_multiplier, {0.25}),
                                tag_modifier(family_enemy, attribute_health, modifier_multiplier, {0.25}),
                                tag_modifier(family_enemy, attribute_scale, modifier_multiplier, {0.5}),
                                player_modifier(attribute_spawn_unit_multiplier, modifier_multiplier, {4.0}),
                                player_modifier(attribute_spell_regeneration_speed, modifier_multiplier, {4.0})};

    TrialDefinition& exterminator = trials[trial_exterminator];
    exterminator.key = "exterminator";
    exterminator.description_values = {value_text(4)};
    exterminator.restrictions = {
        tag_modifier(family_enemy, attribute_cell_division, modifier_flat, {1.0}),
        unit_kind_modifier(unit_kind_shaman, attribute_projectile_chain_count, modifier_flat, {4.0})};

    TrialDefinition& collateral_damage = trials[trial_collateral_damage];
    collateral_damage.key = "collateral-damage";
    // A disabled trial keeps its row, because saved trial indices name rows and removing one would
    // shift those after it. The loop at the end fills it like the others.
    collateral_damage.enabled = 0;
    collateral_damage.restrictions = {
        player_modifier(attribute_player_fireball_damage, modifier_multiplier, {3.0}),
        player_modifier(attribute_fireball_hit_friendly_units, modifier_flat, {1.0})};

    TrialDefinition& cleansing_fire = trials[trial_cleansing_fire];
    cleansing_fire.key = "cleansing-fire";
    // Doubled enemy damage makes the run harder, so it is marked to show with its sign swapped.
    // The flat -1 and +1 below lower the fireball's enemy hit attribute and raise the friendly
    // one, whereas collateral-damage only raises the latter.
    cleansing_fire.restrictions = {inverted(tag_modifier(family_enemy, attribute_damage, modifier_multiplier, {2.0})),
                                   player_modifier(attribute_fireball_hit_enemy_units, modifier_flat, {-1.0}),
                                   player_modifier(attribute_fireball_hit_friendly_units, modifier_flat, {1.0}),
                                   player_modifier(attribute_fireball_healing, modifier_flat, {1.0}),
                                   player_modifier(attribute_player_fireball_damage, modifier_flat, {20.0})};

    TrialDefinition& action_star = trials[trial_action_star];
    action_star.key = "action-star";
    action_star.enabled = 0;
    action_star.restrictions = {tag_modifier(family_friendly, attribute_damage, modifier_multiplier, {3.0}),
                                tag_modifier(family_enemy, attribute_damage, modifier_multiplier, {3.0})};

    trials[trial_drunken_master].key = "drunken-master";

    // Runs last and covers disabled rows too, so an icon, progress function or reward set for a
    // single trial above would be overwritten here.
    for (TrialDefinition& row : trials) {
        row.icon = "wip-challenge";
        row.progress = trial_hooks.level_60_progress;
        // A factor of 1.05 turns 100 friendly damage into 105.
        row.rewards = {tag_modifier(family_friendly, attribute_damage, modifier_multiplier, {1.05})};
    }
}
