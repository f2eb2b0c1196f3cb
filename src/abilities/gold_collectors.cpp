// Provisional: nothing to update until collectors are built.
#include "abilities/gold_collectors.h"

void update_collectors(double) {}
