#include "battle/game_update.h"

#include "audio/music_playlists.h"
#include "audio/sound_play.h"
#include "battle/game_state.h"
#include "platform/frame_driver.h"
#include "platform/store.h"
#include "platform/virtual_coords.h"
#include "render/debug_draw.h"

double battle_seconds = 0;

namespace {
// The pause state last applied to the paused sound groups.
bool sound_groups_paused = false;
}  // namespace

void update_game_frame(double dt) {
    virtual_half_width = 480;
    virtual_half_height = 270;
    visible_virtual_area = visible_virtual_rect();
    // Presentation work runs once per frame: every update in normal play, only
    // the last one in fast simulation, never headless.
    const bool presentation = !headless_mode && (updates_per_frame == 0 || last_update_of_frame);
    const double presentation_dt = updates_per_frame > 0 ? dt * updates_per_frame : dt;
    if (presentation) {
        update_debug_shapes(presentation_dt);
        run_store_callbacks();
    }
    bool paused = false;
    for (OverlayId id : game_state.ui.overlay_stack) paused |= id == OVERLAY_PAUSE_MENU;
    if (game_mode == 1 && !paused) battle_seconds += dt;
    if (presentation) {
        advance_music();
        // Interface clicks and the music go on under the pause menu.
        if (paused != sound_groups_paused) {
            for (int32_t group : {sound_group_battlefield, sound_group_camp, sound_group_ambient, sound_group_intro})
                pause_sound_group(group, paused);
            sound_groups_paused = paused;
        }
        update_audio(presentation_dt);
    }
}
