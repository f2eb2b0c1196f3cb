#include "headless_session.h"

#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/files.h"
#include "state/game_state.h"

void begin_headless_sessions() {
    headless_mode = true;
    init_content_tables();
}

void start_slot_session(int32_t slot, bool new_game) { start_normal_session(slot, new_game); }

void end_headless_sessions() {
    set_write_fault_after_bytes(-1);
    // The reset makes the three worlds anew for the next session; none
    // outlives the test.
    reset_session_state();
    destroy_physics_worlds();
    game_mode = GameMode::title;
    headless_mode = false;
}
