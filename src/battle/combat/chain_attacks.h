// Chain attacks: a hit that leaps on from its first victim to the nearest
// enemy not yet struck, each leap weaker by the attacker's per-jump factor.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/combat/hits.h"
#include "state/battle_records.h"

// Results of one step; the chain ends on any but running.
enum ChainStatus : int32_t {
    chain_running = 0,
    chain_no_hits = 1,
    chain_last_struck_gone = 2,
    chain_no_target = 3,
    chain_target_gone = 4,
};

void copy_chain_attack_record(ChainAttack& destination, const ChainAttack& source);
// One step of one chain: at most one leap, once its interval has passed.
int32_t update_chain_attacks(ChainAttack& chain);
// Advances every chain by dt and drops the finished ones (the last chain
// takes a finished one's place), so a chain leaps at most once a tick.
void update_all_chain_attacks(double dt);
// The beam effect and sound of one leap, 8 px short at both ends.
void draw_chain_beam(uint32_t definition, float from_x, float from_y, float to_x, float to_y);
