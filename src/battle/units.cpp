/*
 * Resets unit records and fills health, which must be read after the attributes are recomputed.
 */
#include "battle/units.h"

#include "battle/attribute_sources.h"
#include "content/game_content.h"

int64_t unit_id_counter = 0;
int64_t card_id_counter = 0;

void init_unit_record(Unit& unit) { unit = Unit{}; }

void init_unit(Unit& unit, b2WorldId) {
    recompute_unit_attributes(unit);
    unit.health = unit.attributes[attribute_health].value;
}
