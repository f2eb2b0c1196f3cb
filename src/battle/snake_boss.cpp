// Provisional: the snake boss is not built yet.
#include "battle/snake_boss.h"

void update_snake_boss(double) {}
