// The sources that feed the player's and the units' attribute tables, and
// the player's starting values.
#pragma once
#include <cstddef>

#include "battle/attributes.h"

// Empties every record of the table (no contributions, base and value 0),
// then gives the player's starting kinds base = value = their default. The
// interface's attribute window and the economy analysis use it on tables of
// their own, so it touches nothing but the table it is given.
void reset_player_attribute_bases(AttributeValue* table, size_t count);
inline void reset_player_attribute_bases(AttributeTable& table) {
    reset_player_attribute_bases(table.data(), table.size());
}
