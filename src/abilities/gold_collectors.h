// Gold collectors. Provisional: the record is empty until collectors are
// built; the game state already keeps their list.
#pragma once

struct GoldCollector {};
