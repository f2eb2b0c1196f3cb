/*
 * Leaves the unit untouched, whatever time step is passed in.
 */
#include "battle/protection_beam.h"

void update_protection_beam(double, Unit&) {}
