// Gold collectors: flying servants of the player that pick up coins. Their
// number, reach and speed are player attributes. Each tick every collector
// heads for the nearest coin no other collector chose in this tick and marks
// every coin within its reach as collected (the coins then fly to the counter
// by themselves); one without work waits at its place in a small formation.
// On a level change the old level's collectors fly to their places in the new
// view and vanish there while new ones take those places.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "state/ability_records.h"

// A coin by list and index.
struct CoinRef {
    int32_t list = -1;
    int32_t index = -1;
    bool operator==(const CoinRef&) const = default;
};

// The coins collectors chose in the current tick.
extern std::vector<CoinRef> claimed_coins;

// Slot offsets in half views (x times W / 2, y times H / 2) of the formations
// for one, two and three or more collectors.
struct CollectorFormation {
    int32_t slot_count;
    float offsets[3][2];
};
extern const CollectorFormation collector_formations[3];

void update_collectors(double dt);
// The formation offset of a slot in pixels, for the wanted count and zoom of
// this moment; slots past the formation's last use the last.
Vec2 collector_formation_slot(int32_t slot);
// The nearest coin that is not claimed and not in flight; (-1, -1) for none.
// On a tie the lower list, then the lower index wins.
CoinRef find_nearest_free_coin(const Collector& collector);
// Moves straight to `target` at the collector speed (stopping on it), turning
// the sprite toward it by at most 8 rad/s.
void steer_collector(double dt, Vec2 target, Collector& collector);
// Marks every coin closer than `radius` as collected.
void collect_coins_in_radius(const Collector& collector, float radius);
// Every collector, at depth 160.
void draw_collectors();
