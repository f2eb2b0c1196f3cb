// The auto-player: in a simulation run it takes the player's decisions. It
// buys upgrades by value for money, plays offered cards, re-plans the army,
// casts the three spells at the enemy and, when allowed, performs a dark
// rebirth and spends the blight on prestige-tree nodes. Its timers and
// farming state live in current_run; it does nothing outside a fast
// simulation or while a battle-suite fight runs.
#pragma once
#include <cstdint>
#include <vector>

#include "progression/cards.h"

inline constexpr uint32_t no_upgrade_row = 201;

struct UpgradeChoice {
    uint32_t row = no_upgrade_row;
    double gold_cost = 0;
    double value = -1.7976931348623157e308;  // the lowest finite double
};

// Per battle tick: the boss watch, the card and upgrade step every 0.2 s,
// the spells every 0.35 s, the army plan every 0.75 s (at once after a
// purchase or a play).
void update_auto_player(double dt);
// The row that scores best: the value of what its next level does, weighted
// by the kind of attribute, over the logarithm of its gold price. Ties keep
// the lower row. Only rows the player could buy now from an open vendor
// (with the gold in hand, when `affordable_only`).
UpgradeChoice auto_best_upgrade(bool affordable_only);
// Both choices of auto_best_upgrade from one pass over the rows.
struct BestUpgrades {
    UpgradeChoice affordable;
    UpgradeChoice any;
};
BestUpgrades auto_best_upgrades();
// What a card is worth to the auto-player: its rarity, its rolled attributes
// and its unit type's strength; a chieftain card by its enchantments alone.
double auto_card_score(const Card& card);
// Plays the best offered card while the card offer is open; true when a
// card was played (the offer is then closed and the army re-planned).
bool auto_play_pending_card();
// The offered card to play: the best score, unit kinds the warband has few
// of favoured; the first of equal ones.
int32_t auto_best_card();
// At most one spell per call at the centre of the living enemies: the well
// for five enemies or a boss, else the blizzard for three or a boss, else the
// inferno; a locked or cooling spell lets the next one try. Nothing while a
// level change is pending.
void auto_cast_spells();
// Prestige-tree nodes to buy with `budget` blight, in buying order: each
// time the cheapest node (lowest number on ties) reachable through the nodes
// owned or already planned, from an open vendor.
std::vector<uint32_t> plan_blight_purchases(double budget);
// The dark rebirth, when the run allows it, the level has stalled for more
// than 40 battles, the gain has grown half again since the last one and at
// least four nodes can be bought with it. The new run's free offer is played
// and the planned nodes are bought in the plan's order, up to the first one
// refused.
void auto_prestige();
// The blight a rebirth would pay now.
double auto_prestige_gain();
