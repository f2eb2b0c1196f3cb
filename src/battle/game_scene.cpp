#include "battle/game_scene.h"

#include "content/game_content.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "ui/ui_root.h"

namespace {
SpriteBatch scene_batch;  // keeps its capacity from frame to frame
}  // namespace

// Provisional: the battlefield is not drawn yet; only the interface paints.
void draw_game_scene() {
    clear_sprite_batch(scene_batch);
    current_batch = &scene_batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    reset_current_sprite();
    save_draw_flags();
    draw_flags |= draw_flag_interface;
    ui_root(ui_paint);
    restore_draw_flags();
    current_batch = nullptr;
    SpriteBatch* batches[] = {&scene_batch};
    submit_sprite_batch(batches);
}
