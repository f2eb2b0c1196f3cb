// The record of one simulation run: a balance point at every new highest
// level or dark rebirth, one battle event per finished battle (with the cards
// in play whenever they changed), and the log of the auto-player's decisions.
// The level end reports battles here; the runner, the auto-player and the
// report read and fill the rest. Nothing is recorded outside a fast simulation.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/attributes.h"
#include "progression/cards.h"

struct BattleEvent {
    double time = 0;  // battle_time when recorded
    int32_t type = 0;
    int32_t level = 0;  // the level the run goes on with
    std::map<int64_t, Card> cards;  // a copy of the warband when it changed, else empty
    std::string historic_gold_text;  // run_gold in the short number form
    int32_t battles = 0;
    int32_t battle_level = 0;  // the level fought; 0 for the closing event
    bool player_victory = false;
    int32_t farming_battles = 0;
    double farming_time = 0;
    int32_t farming_purchases = 0;
    double boss_health_before_final_tick = 0;
    double boss_max_health_before_final_tick = 0;
};

// How an attribute's value comes about: (base + pre) x (1 + gain) x extra + post.
struct AttributeModel {
    double base = 0;
    double pre = 0;    // add-to-base contributions
    double post = 0;   // flat contributions
    double gain = 0;   // percent contributions
    double extra = 1;  // product of the multipliers
    bool round = false;
};

// A player-side unit type as the current game would field it.
struct UnitBalance {
    int32_t definition = 0;
    bool unlocked = false;
    double damage = 0;
    double health = 0;
    double attack_speed = 0;
    double power_cost = 0;
    // Catapult and troll only: damage x health x attack speed without the
    // upgrades that every unit type shares, so their native strength shows.
    double native_sustained_damage = 0;
    std::array<AttributeModel, 3> models;  // damage, health, attack speed
};

struct BalancePoint {
    int32_t level = 0;     // max_level
    int32_t prestige = 0;  // prestige_count
    double time = 0;
    double historic_gold = 0;
    double blight = 0;
    std::vector<uint32_t> blight_nodes;  // bought prestige-tree nodes, ascending
    std::vector<uint32_t> upgrade_levels;
    std::vector<UnitBalance> units;
};

struct RunLogEntry {
    double time = 0;
    std::string message;
    std::string color;  // "white" or "magenta"
};

struct RunRecord {
    std::vector<BattleEvent> battle_events;
    std::vector<BalancePoint> balance_points;
    double last_prestige_gain = 0;
    double boss_health = 0;      // living enemy bosses, refreshed every auto-player step
    double boss_max_health = 0;
    bool cards_changed = true;   // since the last event that carried cards
    bool farming = false;        // replaying a level until enough purchases are made
    int32_t farming_purchase_count = 0;
    int32_t farming_purchase_target = 8;
    int32_t farming_purchases = 0;
    bool farmed_last_battle = false;
    int32_t farming_battles = 0;
    double farming_time = 0;
    double last_battle_time = 0;
    int32_t battles = 0;
    int32_t streak_level = 0;
    int32_t battles_at_level = 0;
    double card_timer = 0;
    double army_timer = 0;
    double spell_timer = 0;
    std::vector<RunLogEntry> log;
};

// The running record: emptied at every run start, lives for the process.
extern RunRecord current_run;

// Appends a balance point. Unless forced, only when the highest level or the
// rebirth count moved past the last point.
void record_balance_snapshot(bool forced);
void log_run_event(const std::string& message, const std::string& color);
// Buys one level of `row` and, when a level was bought, logs prefix +
// " Bought <key> level <new level>" (+ " for " + cost text when given); a
// row that changes damage, health or attack speed also adds a balance point.
bool buy_upgrade_logged(uint32_t row, const std::string& prefix, const std::string& cost_text,
                        const std::string& color);
// Battle ends, reported by the level end; both do nothing outside a fast
// simulation. A loss retreats (past a boss level) and starts farming.
void record_level_result(bool won);
void record_warpath_result(bool won, int32_t level);
// The event the runner closes a run with: the whole warband whatever changed.
void append_closing_event();

// The balance point of the current game, whatever the last point says.
BalancePoint make_balance_point();
// The model of one attribute of a unit's table.
AttributeModel make_attribute_model(const AttributeTable& table, int32_t kind);
// Damage x health x attack speed of the unit's table without the
// contributions of the upgrade rows every unit type shares.
double native_sustained_damage(const AttributeTable& table);
