// Provisional: nothing to update until coins are built.
#include "abilities/coins.h"

void update_coins(double) {}
