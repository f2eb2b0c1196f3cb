// Provisional: nothing of these is drawn until their modules are built.
#include "battle/scene_draw_standins.h"

void draw_base_camp() {}
void draw_camp_units() {}
void draw_hovered_unit_card() {}
