// Damage links between pairs of units. Provisional: the record is empty until
// damage links are built; the game state already keeps their list.
#pragma once

struct DamageLink {};
