// Lingering potion pools. Provisional: the record is empty until potion areas
// are built; the game state already keeps their list.
#pragma once

struct PotionArea {};
