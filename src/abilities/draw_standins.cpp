// Provisional: nothing of these is drawn until their modules are built.
#include "abilities/draw_standins.h"

void draw_title_units() {}
