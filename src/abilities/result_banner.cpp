/*
 * Accepts both flags and does nothing, so calls have no effect.
 */
#include "abilities/result_banner.h"

void spawn_result_banner(bool, bool) {}
