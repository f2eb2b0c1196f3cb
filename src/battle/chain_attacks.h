// Chain attacks leaping from unit to unit. Provisional: the record is empty
// until chain attacks are built; the game state already keeps their list.
#pragma once

struct ChainAttack {};
