/*
 * Hands the fixture's request straight to the camp's own collision builder.
 */
#include "camp_fixture.h"

#include "ui/camp/camp_input.h"

void build_camp_field_chain() { build_field_collision(); }
