/*
 * Defines the area blast as a function that does nothing.
 */
#include "battle/instant_strikes.h"

void area_blast(Unit&, b2Vec2, float, float) {}
