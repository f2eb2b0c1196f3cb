/*
 * Picks one variant of a sound family with the shared generator and plays it, panned and
 * throttled.
 */
#include "battle/presentation/battle_sounds.h"

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/battlefield_view.h"
#include "platform/random.h"

uint32_t next_raw_draw() {
    game_rng_state = rng_step(game_rng_state);
    return game_rng_state;
}

void play_family_variant(const char* family, uint32_t count, const double* volumes, float x, double min_interval,
                         double volume) {
    const uint32_t variant = count > 1 ? next_raw_draw() % count : 0;
    const int32_t first = sound_id_of(family, 0);
    // The throttle key comes from variant 0, whichever variant plays: a first id of 40 gives
    // 900040 for the whole family.
    play_sound_throttled(sound_id_of(family, int32_t(variant)), first + 900000, sound_group_battlefield,
                         volumes ? volumes[variant] : volume, stereo_pan_for_x(x), min_interval);
}
