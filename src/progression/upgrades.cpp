/*
 * Prices and sells upgrades, tells which vendors and unit kinds are unlocked, and grants upgrades
 * at level milestones. Buying and granting both raise entries of upgrade_levels, then recompute
 * the attributes and save, in that order. The results feed back through player_attributes: one
 * attribute scales the next price, and others open the vendors and unit kinds.
 */
#include "progression/upgrades.h"

#include <algorithm>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

namespace {

// A NaN attribute is open: only an exact 0 keeps a gate shut.
bool unlock_attribute_set(AttributeKind kind) { return game_state.player_attributes[kind].value != 0; }

}  // namespace

double scale_upgrade_price(double list_price, double upgrade_cost_factor) {
    // A NaN price or factor stays NaN, which no buyer can afford.
    if (!(list_price >= 1.0)) return list_price;
    const double scaled = round_half_away_from_zero(list_price * upgrade_cost_factor);
    return scaled < 1.0 ? 1.0 : scaled;
}

void upgrade_cost(int32_t row, int32_t level, double& gold, double& blight) {
    gold = 0.0;
    blight = 0.0;
    // An invalid row or level leaves both prices at 0, which looks the same as free, so a buyer
    // must check the row itself.
    if (level < 0 || row < 0 || row >= upgrade_definition_count) return;
    const ContentDefinition& definition = game_content.upgrade_definitions[size_t(row)];
    const double factor = game_state.player_attributes[attribute_upgrade_cost].value;
    gold = scale_upgrade_price(definition_gold_cost(definition, level), factor);
    blight = scale_upgrade_price(definition_blight_cost(definition, level), factor);
}

void apply_upgrade_switches(uint32_t row) {
    if (row == upgrade_row_warpath) {
        game_state.warpath_enabled = true;
    } else if (row == upgrade_row_oversurge) {
        game_state.oversurge_enabled = false;
        game_state.oversurge_locked = false;
    }
}

void buy_upgrade(uint32_t row) {
    GameState& g = game_state;
    // The row indexes both the content table and the player's levels, so it is checked against
    // both sizes.
    if (row >= uint32_t(upgrade_definition_count) || row >= g.upgrade_levels.size()) return;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];
    if (!is_vendor_unlocked(definition.vendor)) return;
    uint32_t& level = g.upgrade_levels[row];
    // A max_level of 0 means no limit.
    if (definition.max_level != 0 && int64_t(level) >= int64_t(definition.max_level)) return;
    double gold = 0, blight = 0;
    // Without the clamp a level above INT32_MAX would turn negative in the cast, and upgrade_cost
    // would answer with a price of 0.
    upgrade_cost(int32_t(row), int32_t(std::min<uint32_t>(level, INT32_MAX)), gold, blight);
    // Written as "not above" so that a NaN price is refused.
    if (!(blight <= g.blight) || !(gold <= g.gold)) return;
    // Both currencies have been checked by now, so a refused purchase takes neither.
    g.blight -= blight;
    g.gold -= gold;
    level += 1;
    apply_upgrade_switches(row);
    // Comes after the level change so that the new level counts, and before the save.
    recompute_all_attributes();
    save_current_game();
}

bool is_vendor_unlocked(int32_t vendor) {
    if (vendor < vendor_high_shaman || vendor >= vendor_definition_count) return false;
    // The high shaman needs no unlock and is answered before the attribute table is consulted. The
    // range check above keeps that lookup within the vendors.
    return vendor == vendor_high_shaman || unlock_attribute_set(vendor_unlock_attributes[vendor]);
}

bool is_unit_kind_unlocked(int32_t unit_kind) {
    switch (unit_kind) {
        case unit_kind_orc_warrior:
        case unit_kind_shaman: return true;
        case unit_kind_witch_doctor: return unlock_attribute_set(attribute_witch_doctor);
        case unit_kind_catapult: return unlock_attribute_set(attribute_catapult);
        case unit_kind_dragon: return unlock_attribute_set(attribute_unit_dragon);
        case unit_kind_assassin: return unlock_attribute_set(attribute_assassin);
        case unit_kind_troll: return unlock_attribute_set(attribute_troll);
        case unit_kind_warg_raider: return unlock_attribute_set(attribute_warg_raider);
        case unit_kind_juggernaut: return unlock_attribute_set(attribute_juggernaut);
        default: return false;
    }
}

void grant_milestone_unlocks(int32_t level) {
    GameState& g = game_state;
    // Missions receive no milestone upgrades.
    if (g.session_mode == SessionMode::mission) return;
    bool granted = false;
    const auto& milestones = game_content.level_unlock_milestones;
    for (size_t i = 0; i < milestones.size(); ++i) {
        const LevelUnlockMilestone& m = milestones[i];
        // Takes in every milestone up to the given level, not just an exact match, so a jump from
        // level 5 to 20 also grants those in between.
        if (m.level > level || m.upgrade_row < 0 || size_t(m.upgrade_row) >= g.upgrade_levels.size()) continue;
        uint32_t& row_level = g.upgrade_levels[size_t(m.upgrade_row)];
        // Rows already owned keep their level and raise no notice, which makes repeated calls
        // harmless.
        if (row_level != 0) continue;
        row_level = 1;
        // Stores the milestone's index, not the upgrade row. Three grants in one call queue three
        // notices but share a single overlay entry.
        g.unlock_notices.push_back(int32_t(i));
        auto& stack = g.ui.overlay_stack;
        // Under everything open, so that the notice shows once those close.
        if (std::find(stack.begin(), stack.end(), OVERLAY_UNLOCK_NOTICE) == stack.end())
            stack.insert(stack.begin(), OVERLAY_UNLOCK_NOTICE);
        granted = true;
    }
    // Skips the recompute and the save when nothing changed.
    if (!granted) return;
    recompute_all_attributes();
    save_current_game();
}
