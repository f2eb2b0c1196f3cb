// Provisional: the HUD is not built yet.
#include "ui/hud.h"

void update_hud_timers(double) {}
