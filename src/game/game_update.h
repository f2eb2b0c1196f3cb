// The game's per-update step and the battle tick. The frame driver calls
// update_game_frame in sub-steps of at most 0.1 s (several per frame in fast
// simulation); the headless runners call battle_tick directly.
//
// Presentation (drawing state, effects, sounds, the camera, cursor picking)
// runs once per frame and never in a headless run, and changes nothing the
// simulation reads: a battle ticked headless and one ticked while presenting
// fight the same fight.
#pragma once
#include <cstdint>

#include "battle/battle_clock.h"
#include "physics/physics.h"

// This update presents: not headless, and in fast simulation only the last
// update of a frame.
bool update_presents();
// The time a presenting update stands for: in fast simulation the frame's
// updates together.
double presentation_dt(double dt);

void update_game_frame(double dt);
// One step of the battle in its fixed order; the physics worlds step last.
void battle_tick(double dt);
// Clears the chieftain-ability highlights and marks the unit under the cursor
// as selected; returns its id, 0 for none.
int64_t pick_unit_under_cursor();

// The world step the battle tick makes (b2World_Step); tests record it.
extern void (*battle_world_step)(b2WorldId world, float time_step, int sub_steps);
// The trial flash's own generator: presentation never draws from the game's.
extern uint32_t trial_flash_random_state;

// Tests only: forgets the once-only "-skip_menu" check and the remembered
// pause state of the sound groups.
void reset_game_update_for_tests();
