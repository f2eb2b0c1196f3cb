// The upgrade tooltip's card facts. Only the rarity tier of a warband entry
// exists yet: the headless run report writes it as a card's rarity.
#pragma once
#include <cstdint>

#include "progression/cards.h"

// The rarity of a unit card's unit definition; a totem card's totem
// definition tier; 0 for any other kind or a row that does not exist.
int32_t warband_entry_tier(const Card& card);
