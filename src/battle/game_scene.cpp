#include "battle/game_scene.h"

#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "ui/ui_root.h"

// Provisional: the battlefield is not drawn yet; only the interface paints.
void draw_game_scene() {
    save_draw_flags();
    draw_flags |= draw_flag_interface;
    ui_root(ui_paint);
    restore_draw_flags();
    reset_current_sprite();
}
