#include "abilities/named_effects.h"

#include "platform/random.h"

void spawn_heal_effect(Vec2, Colour, bool with_sound) {
    // The sound variant is drawn even when nothing plays.
    if (with_sound) game_rng_state = rng_step(game_rng_state);
}
void spawn_catapult_impact_effect(Vec2, float, Colour, bool) {}
void spawn_teleport_in_effect(EffectSystem&, const Unit&, int32_t, double, float) {}
