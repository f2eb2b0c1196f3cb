/*
 * Takes a simulated run's decisions from game_state and the timers and flags in current_run.
 * update_auto_player is fed elapsed time: army plan and spells get their turn first, then an open
 * card offer is settled, or else a paid draw is weighed against the best upgrade. Card and upgrade
 * scores matter only relative to one another. auto_prestige is a separate entry that plans the
 * blight purchases on the expected gain, performs the rebirth and then carries the plan out.
 */
#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "abilities/spells.h"
#include "autoplay/army_plan.h"
#include "autoplay/run_config.h"
#include "autoplay/run_records.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/frame_driver.h"
#include "platform/strings.h"
#include "progression/card_draws.h"
#include "progression/card_price.h"
#include "progression/prestige_blight.h"
#include "progression/prestige_tree.h"
#include "progression/progression_services.h"
#include "progression/session_actions.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "state/run_mode.h"

namespace {

// Seconds between steps. A timer that reaches its step is set to zero, not reduced by it, so a dt
// of 0.5 gives one card step and the surplus is dropped.
constexpr double card_step_seconds = 0.2;
constexpr double spell_step_seconds = 0.35;
constexpr double army_step_seconds = 0.75;

double player_value(int32_t kind) { return game_state.player_attributes[size_t(kind)].value; }

// The value of a rarity: common 100, rare 220, epic 390, legendary 650, cursed 40.
double rarity_value(int32_t rarity) {
    // Indexed by rarity, so the order must follow the enum. The -1 that callers pass for an
    // unknown definition scores 0.
    static constexpr double values[rarity_count] = {100, 220, 390, 650, 40};
    return rarity >= rarity_common && rarity < rarity_count ? values[rarity] : 0;
}

// The high shaman is always open; the accursed elf sells with blight.
bool vendor_open(int32_t vendor, int32_t last_vendor) {
    if (vendor == vendor_high_shaman) return true;
    // The range test also guards the table index below. Upgrades pass the hallowmancer as the last
    // vendor, the prestige plan the accursed elf.
    if (vendor < vendor_alchemist || vendor > last_vendor) return false;
    return player_value(vendor_unlock_attributes[vendor]) != 0;
}

// How much a level's change of an attribute is worth against others.
double attribute_weight(const AttributeModifier& modifier) {
    const int32_t kind = modifier.attribute;
    double w = 1;
    if (kind >= 0 && kind < attribute_kind_count) {
        const AttributeInfo& info = game_content.attribute_info_table[size_t(kind)];
        if (info.on_off || info.rarity_unlock)
            w = 18;
        else if (info.category == attribute_category_offensive)
            w = 5;
        else if (info.category == attribute_category_defensive)
            w = 4;
    }
    // These two replace the weight from the table, so they must follow it; the doubling then
    // applies on top. A percent modifier of power weighs 14 x 2 = 28.
    if (kind == attribute_power) w = 14;
    if (kind == attribute_gold_gain) w = 10;
    if (modifier.operation == modifier_percent || modifier.operation == modifier_multiplier) w *= 2;
    return w;
}

// A targeted spell cast as the player casts it: the slot, then the placing
// click at `at`. False when the slot is locked or cooling down.
bool cast_targeted_spell(int32_t slot, Vec2 at) {
    return cast_spell_slot(slot) && cast_pending_spell(at);
}

void watch_bosses() {
    // Refreshed each tick so that a lost battle can be recorded with the boss health last seen.
    const BossCensus census = battle_boss_census();
    current_run.boss_health = census.enemy_boss_health;
    current_run.boss_max_health = census.enemy_boss_max_health;
}

// A purchase or a play while farming counts towards the stretch's target.
void count_farming_purchase() {
    RunRecord& run = current_run;
    if (!run.farming) return;
    // farming_purchases adds up over the run, farming_purchase_count over the present stretch.
    // With a target of 8, the eighth purchase ends the farming.
    run.farming_purchases += 1;
    run.farming_purchase_count += 1;
    if (run.farming_purchase_count >= run.farming_purchase_target) run.farming = false;
}

int32_t unit_card_count() {
    int32_t count = 0;
    for (const auto& [id, card] : game_state.warband) count += card.kind == UnitOrTotem::unit;
    return count;
}

}  // namespace

bool auto_play_pending_card() {
    GameState& g = game_state;
    std::vector<OverlayId>& stack = g.ui.overlay_stack;
    if (g.offered_cards.empty() || std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) == stack.end())
        return false;
    // A rise in cards_played is the proof of a play; without it the overlay stays and no purchase
    // is counted.
    const int32_t before = g.cards_played;
    const Card card = g.offered_cards[size_t(auto_best_card())];  // the play may change the offer
    play_card(card, g.offer_is_free, 0, 0, 9.0f);
    if (g.cards_played == before) return false;
    RunRecord& run = current_run;
    run.cards_changed = true;
    count_farming_purchase();
    // A full timer makes the next update_auto_player call plan the army at once.
    run.army_timer = army_step_seconds;
    if (!stack.empty()) stack.pop_back();
    return true;
}

BestUpgrades auto_best_upgrades() {
    const GameState& g = game_state;
    BestUpgrades best;
    // no_upgrade_row is both the end of the loop and the mark for no choice, so real rows must
    // stay below it.
    for (uint32_t row = 0; row < no_upgrade_row; ++row) {
        const ContentDefinition& d = game_content.upgrade_definitions[row];
        if (!d.enabled || !vendor_open(d.vendor, vendor_hallowmancer)) continue;  // the elf sells through the tree
        const uint32_t level = row < g.upgrade_levels.size() ? g.upgrade_levels[row] : 0;
        if (d.max_level != 0 && level >= uint32_t(d.max_level)) continue;
        if (g.session_mode == SessionMode::trial && d.excluded_in_trials) continue;
        if (!prerequisites_met(d, g.upgrade_levels)) continue;
        double gold = 0, blight = 0;
        upgrade_cost(int32_t(row), int32_t(level), gold, blight);
        // Blight must be in hand for either choice, but gold is not tested yet: a row too dear for
        // now still competes for best.any, which the draw decision needs.
        if (gold < 0 || blight > g.blight) continue;

        double value = 1;
        for (const AttributeModifier& m : d.modifiers) {
            const double v = modifier_value_at_level(m, int32_t(level) + 1);
            // The size of the effect counts, not its sign, and at least 0.05 is credited. One
            // modifier of 10 at weight 5 makes the value 51: at 99 gold the score is 51 / 3 = 17,
            // at 9,999 gold 51 / 5 = 10.2.
            value += std::max(std::fabs(v), 0.05) * attribute_weight(m);
        }
        const double score = value / (std::log10(gold + 1) + 1);
        if (score > best.any.value) best.any = {row, gold, score};
        if (!(gold > g.gold) && score > best.affordable.value) best.affordable = {row, gold, score};
    }
    return best;
}

UpgradeChoice auto_best_upgrade(bool affordable_only) {
    const BestUpgrades best = auto_best_upgrades();
    return affordable_only ? best.affordable : best.any;
}

double auto_card_score(const Card& card) {
    const auto& units = game_content.unit_definitions;
    if (card.chieftain.present) {
        // One tier 2 enchantment whose rolls sum to 1.5 gives 300 + 240 + 22.5 = 562.5, before the
        // extra for particular rows.
        double score = 300;
        for (const ChieftainEnchantment& e : card.chieftain.enchantments) {
            if (e.row < 0 || e.row >= enchantment_definition_count) continue;
            double rolls = 0;
            for (double q : e.qualities) rolls += std::fabs(q);
            score += 120 * std::max(1, game_content.enchantment_definitions[size_t(e.row)].tier) + 15 * rolls;
            if (e.row == 14) score += 180;
            if (e.row == 15) score += 160;
            if (e.row == 7 || e.row == 12) score += 100;
        }
        return score;
    }
    double score = 100;  // a card of neither kind
    if (card.kind == UnitOrTotem::unit) score = rarity_value(card.definition < units.size() ? units[card.definition].rarity : -1);
    if (card.kind == UnitOrTotem::totem) {
        const auto& totems = game_content.totem_definitions;
        score = rarity_value(card.variant >= 0 && size_t(card.variant) < totems.size()
                                 ? totems[size_t(card.variant)].tier
                                 : -1);
    }
    for (const CardAttributeRoll& entry : card.attributes) {
        double rolls = 0;
        for (double q : entry.qualities) rolls += q;
        // Rolls keep their sign here, unlike a chieftain's. A legendary attribute with rolls
        // summing to 1 adds 143 + 12 = 155.
        score += 0.22 * rarity_value(entry.tier) + 12 * rolls;
    }
    if (card.kind == UnitOrTotem::unit && card.definition < units.size()) {
        const UnitDefinition& d = units[card.definition];
        const double damage = std::max(0.0, d.base_values[attribute_damage]);
        const double health = std::max(0.0, d.base_values[attribute_health]);
        // A juggernaut strikes once: its attack speed says nothing of its worth.
        const double rate =
            d.kind == unit_kind_juggernaut ? 0.1 : std::max(0.0, d.base_values[attribute_attack_speed]);
        // The logarithms flatten large numbers, and the 1 + keeps zero damage or health at 0
        // points. Damage 10 at rate 1 with health 99 gives about 28.8 + 32.2 = 61.
        score += 12 * std::log(1 + rate * damage) + 7 * std::log(1 + health);
        if (d.tags & unit_tag_healer) score += 90;
        if (d.tags & unit_tag_area_attack) score += 55;
        if (d.tags & unit_tag_ranged) score += 20;
    }
    if (card.kind == UnitOrTotem::totem) score += 75;
    return score;
}

int32_t auto_best_card() {
    const GameState& g = game_state;
    const auto& units = game_content.unit_definitions;
    std::map<int32_t, int32_t> owned;  // unit cards without a chieftain, by UnitKind
    for (const auto& [id, card] : g.warband)
        if (card.kind == UnitOrTotem::unit && !card.chieftain.present && card.definition < units.size())
            ++owned[units[card.definition].kind];
    // Stays 0 for an empty offer, so callers must check that there is a card before indexing with
    // it.
    int32_t best = 0;
    double best_score = -1.7976931348623157e308;
    for (size_t i = 0; i < g.offered_cards.size(); ++i) {
        const Card& card = g.offered_cards[i];
        double score = auto_card_score(card);
        // The bonus shrinks with the copies owned: 180 for a new kind, 90 with one, 60 with two.
        if (card.kind == UnitOrTotem::unit && !card.chieftain.present && card.definition < units.size())
            score += 180.0 / double(owned[units[card.definition].kind] + 1);
        if (score > best_score) {
            best = int32_t(i);
            best_score = score;
        }
    }
    return best;
}

void auto_cast_spells() {
    const GameState& g = game_state;
    int32_t count = 0;
    double x = 0, y = 0;
    bool boss = false;
    for (const auto& [id, unit] : g.battle_units) {
        if (!unit_is_live(unit)) continue;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        if (!definition || !(definition->tags & unit_tag_enemy)) continue;
        ++count;
        x += unit.x;
        y += unit.y;
        boss = boss || (definition->tags & unit_tag_boss);
    }
    // Leaving on a zero count must come before the division that makes the centre.
    if (count == 0 || g.level_change_timer > 0) return;
    const Vec2 centre{float(x / count), float(y / count)};
    // A refused cast falls through to the next spell. Four enemies without a boss skip the well,
    // try the blizzard and, if that is refused, end with the inferno, which needs no placing.
    if ((count >= 5 || boss) && cast_targeted_spell(spell_slot_well_of_despair, centre)) return;
    if ((count >= 3 || boss) && cast_targeted_spell(spell_slot_blizzard, centre)) return;
    cast_spell_slot(spell_slot_inferno);
}

std::vector<uint32_t> plan_blight_purchases(double budget) {
    const GameState& g = game_state;
    const auto& nodes = game_content.prestige_tree_nodes;
    // A working copy in which planned nodes are marked without touching the game. Nodes past the
    // end of the saved purchases count as not owned.
    std::vector<bool> owned(nodes.size(), false);
    for (size_t i = 0; i < nodes.size() && i < g.prestige_purchases.size(); ++i)
        owned[i] = g.prestige_purchases[i].bought != 0;
    std::vector<uint32_t> plan;
    // Each pass marks one more node or stops, so the loop ends even if nodes cost nothing.
    for (;;) {
        int64_t best = -1;
        double best_cost = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (owned[i]) continue;
            const PrestigeTreeNode& node = nodes[i];
            bool reachable = i == 0;
            for (uint32_t link : node.links) reachable = reachable || (link < owned.size() && owned[link]);
            if (!reachable) continue;
            const auto& rows = game_content.upgrade_definitions;
            if (node.upgrade_row >= rows.size() || !vendor_open(rows[node.upgrade_row].vendor, vendor_accursed_elf))
                continue;
            const double cost = prestige_node_cost(node);
            if (cost > budget) continue;
            if (best < 0 || cost < best_cost) {  // ties keep the lower number
                best = int64_t(i);
                best_cost = cost;
            }
        }
        if (best < 0) break;
        // Marking the node at once opens its neighbours to the next pass. With 10 blight, node 0
        // at 2 and its neighbours at 3 and 6, the plan takes node 0 and the 3, then stops with 5
        // left.
        owned[size_t(best)] = true;
        plan.push_back(uint32_t(best));
        budget -= best_cost;
    }
    return plan;
}

double auto_prestige_gain() {
    const GameState& g = game_state;
    return round_half_away_from_zero(prestige_blight_base(g.max_level, g.run_gold) *
                                     player_value(attribute_blight_gain_multiplier));
}

void auto_prestige() {
    GameState& g = game_state;
    RunRecord& run = current_run;
    if (updates_per_frame == 0 || !headless_run_config.auto_prestige || run.battles_at_level <= 40 ||
        player_value(attribute_accursed_elf) == 0)
        return;
    const double gain = auto_prestige_gain();
    // After a gain of 100 the next rebirth waits for at least 150. The first one has only 0 to
    // beat.
    if (run.last_prestige_gain * 1.5 > gain) return;
    // Planned before the rebirth on the blight it will add to what is in hand, so one that would
    // buy too little is turned down with nothing changed.
    const std::vector<uint32_t> plan = plan_blight_purchases(gain + g.blight);
    if (plan.size() < 4) return;

    // Forced, so the state before the rebirth gets its point even if its level is already
    // recorded; the call at the end adds the state after the purchases.
    record_balance_snapshot(true);
    // Saved first, so the message names the level reached before the rebirth.
    const int32_t level = g.max_level;
    run.last_prestige_gain = gain;
    session_actions.perform_prestige();
    char message[160];
    std::snprintf(message, sizeof message, "Prestige %d at level %d; gained %f blight", g.prestige_count, level, gain);
    log_run_event(message, "white");

    // The rebirth opens the new run's free chieftain offer: play it at once.
    if (!g.offered_cards.empty()) {
        if (!g.ui.overlay_stack.empty()) g.ui.overlay_stack.pop_back();
        const Card card = g.offered_cards[size_t(auto_best_card())];
        play_card(card, true, 0, 0, 9.0f);
        run.cards_changed = true;
    }
    run.army_timer = army_step_seconds;
    g.ui.hud_view = hud_view_first_vendor;
    run.farming = false;
    run.farming_purchase_count = 0;
    run.farmed_last_battle = false;
    // Starts the streak afresh at the new run's highest level: count_battle makes the next battle
    // there number 1, and the 41st can allow another rebirth.
    run.streak_level = g.max_level;
    run.battles_at_level = 0;

    // The plan's order keeps each node reachable when its turn comes; a node
    // refused all the same ends the buying.
    for (const uint32_t node : plan) {
        if (!prestige_node_reachable(node)) break;
        buy_prestige_node(node);
        if (node >= g.prestige_purchases.size() || g.prestige_purchases[node].bought == 0) break;
        const uint32_t row = game_content.prestige_tree_nodes[node].upgrade_row;
        log_run_event("[BLIGHT node " + std::to_string(node) + "] " + game_content.upgrade_definitions[row].key,
                      "magenta");
    }
    record_balance_snapshot(true);
}

void update_auto_player(double dt) {
    if (battle_suite_active || updates_per_frame == 0) return;
    RunRecord& run = current_run;
    watch_bosses();
    run.card_timer += dt;
    run.army_timer += dt;
    run.spell_timer += dt;
    // Army and spells come before the card step, whose early returns would otherwise skip them.
    if (run.army_timer >= army_step_seconds) {
        run.army_timer = 0;
        auto_plan_army();
    }
    if (run.spell_timer >= spell_step_seconds) {
        run.spell_timer = 0;
        auto_cast_spells();
    }
    if (run.card_timer < card_step_seconds) return;
    run.card_timer = 0;
    if (auto_play_pending_card()) return;

    // A paid draw while the warband is small, or while a draw costs at most a
    // quarter of the best upgrade (or no upgrade can be had).
    GameState& g = game_state;
    // Both choices are made before a draw spends gold: a purchase the draw
    // made unaffordable is declined and tried again at the next step.
    const BestUpgrades choices = auto_best_upgrades();
    const UpgradeChoice best = choices.affordable;
    const UpgradeChoice any = choices.any;
    // Free cards do not raise the price: 10 played, 3 of them free, are priced as 7.
    const double price = card_draw_price(std::max(0, g.cards_played - g.free_cards_played));
    const int32_t units = unit_card_count();
    // Power 23.7 lets cheap draws go on up to 23 unit cards. A value that is not a number becomes
    // 0, which leaves the floor of 10.
    const double power = std::trunc(player_value(attribute_power));
    const double limit = std::max(10.0, std::isnan(power) ? 0.0 : power);
    // The quarter is measured against the best upgrade, affordable or not: if that costs 1,000
    // gold, a draw may cost 250. Below four unit cards the gold only has to cover the price.
    if (g.gold >= price &&
        (units < 4 || (units < limit && (any.row == no_upgrade_row || price <= 0.25 * any.gold_cost)))) {
        // If nothing gets played after the draw, the upgrade is still tried in this step.
        draw_cards({});
        if (auto_play_pending_card()) return;
    }
    // The result tells whether the level really rose, so a declined purchase neither counts
    // towards farming nor hurries the army plan.
    if (best.row != no_upgrade_row &&
        buy_upgrade_logged(best.row, "[UPGRADE]", format_number_short(best.gold_cost, 2), "white")) {
        count_farming_purchase();
        run.army_timer = army_step_seconds;
    }
}
