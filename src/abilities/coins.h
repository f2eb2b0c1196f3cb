// Gold on the field. A gold drop is broken into decimal coins (a coin of
// denomination d is worth 10^d gold before the gold-gain multiplier), which
// hop out of the drop point, settle as bodies of the coin world, and are
// picked up by the cursor or the gold collectors; a picked-up coin flies to
// the gold counter and credits its gold when it arrives. Too many coins on
// the field merge ten into one. In fast simulation the gold is credited at
// once and no coin is made.
//
// Coin values are doubles: 10^18 times a gold-gain of 10 does not fit in a
// 64-bit integer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "physics/physics.h"
#include "state/ability_records.h"

inline constexpr size_t coin_merge_threshold = 2000;
// The sprite kind of each list: "drop-" + name.
extern const char* const coin_kind_names[coin_list_count];
// Tints of the list-0 coins, taken in turn.
extern const float coin_tint_table[7][4];
// Counts coin spawns; never reset.
extern uint32_t coin_tint_counter;
// The tempered draw the break-up of a gold drop takes; tests replace it.
extern double (*gold_break_up_draw)();

// Lists 0 to 3 hold one denomination each, the last every denomination from 4 up.
inline size_t coin_list_of(int32_t denomination) {
    constexpr int32_t last = int32_t(coin_list_count) - 1;
    return size_t(denomination < 0 ? 0 : denomination > last ? last : denomination);
}
// round(10^d x gold-gain), half away from zero, with the gain of this moment.
double coin_value(int32_t denomination);
// Coins in all the lists.
size_t coin_count();

// Adds gold to the game (and to the run's and a trial's gold). A NaN or
// infinite amount is refused with a log line.
void credit_gold(double amount);

// An empty coin world: no gravity, and no continuous collision (coins are
// slow and the walls 25 m thick; with 2,000 coins it would cost the most).
b2WorldId create_coin_world();
// Rebuilds the coin world's walls around the current view; nothing without a
// coin world.
void create_coin_arena();
// One landing coin hopping from `point` to a random spot within `spread` px.
void spawn_coin(float x, float y, int32_t denomination, float spread);
// The decimal digits of `amount` (index i: the digit of 10^i), then broken up
// into ten coins of the next lower denomination at random, less often the
// more coins are out (none with 2,000 or more).
std::array<int64_t, 19> break_up_gold(int64_t amount, size_t coins_out);
// A gold drop at (x, y): coins in a normal run, an immediate credit in fast
// simulation. The amount is cut to a whole number; a negative or NaN amount
// counts as 0.
void spawn_coins_for_gold(double amount, float x, float y);
// While more than 2,000 coins are out, nine resting or landing coins of one
// denomination nearest to a tenth merge into it, lowest denominations first.
void merge_coins();
// One tick of every coin: merging, landing, cursor pick-up, the flights and
// the credit on arrival.
void update_coins(double dt);
// A level was won: coins from their third won level on stop touching the walls.
void enable_coin_collisions();
// Removes every coin (no gold is credited).
void clear_all_coins();
// Removes the coins more than 100 px outside the view of `level`.
void clear_offscreen_coins(int32_t level);
// A level start in a new terrain zone moves the coins and their bodies along
// with the field strip.
void move_coins_left(double distance);
// Every coin, one prepared quad per list copied for each of its coins.
void draw_coins();
