// Provisional: chains end at once until chain attacks are built.
#include "battle/chain_attacks.h"

int32_t update_chain_attacks(ChainAttack&) { return 1; }
