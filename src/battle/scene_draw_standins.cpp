// Provisional: nothing of these is drawn until their modules are built.
#include "battle/scene_draw_standins.h"

void draw_grub_boss(const Unit&) {}
void draw_skeleton_king(const Unit&) {}
void draw_golem_boss(const Unit&) {}
void draw_snake_boss() {}
void draw_hovered_unit_card() {}
