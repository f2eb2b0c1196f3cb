// The player's fireballs. Provisional: the record is empty until the fireball is
// built; the game state already keeps the list of flying ones.
#pragma once

struct PlayerFireball {};
