// Provisional: nothing of this is drawn until its module is built.
#include "battle/scene_draw_standins.h"

void draw_hovered_unit_card() {}
