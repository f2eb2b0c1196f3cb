// Provisional: nothing to update until chests and birds are built.
#include "abilities/chests.h"

void update_chests(double) {}
void update_birds(double) {}
