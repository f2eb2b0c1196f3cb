// Gold coins on the field. Provisional: the record is empty until coins are
// built; the game state already keeps their five lists.
#pragma once

struct Coin {};
