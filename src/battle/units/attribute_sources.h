// The sources that feed the player's and the units' attribute tables, the
// player's starting values, and the rebuilds. A table is never patched: it is
// rebuilt from its bases and every source that applies to its owner.
#pragma once
#include <cstddef>

#include "content/attributes.h"

struct Unit;

// Empties every record of the table (no contributions, base and value 0),
// then gives the player's starting kinds base = value = their default. The
// interface's attribute window and the economy analysis use it on tables of
// their own, so it touches nothing but the table it is given.
void reset_player_attribute_bases(AttributeValue* table, size_t count);
inline void reset_player_attribute_bases(AttributeTable& table) {
    reset_player_attribute_bases(table.data(), table.size());
}

// Rebuilds game_state's player_attributes: defaults, then the chieftain's
// enchantments, upgrade levels, prestige tree, placed totem cards and trials.
void recompute_player_attributes();
// Rebuilds one unit's table from its bases and every source, and clears its
// dirty flag.
void recompute_unit_attributes(Unit& unit);
// Every dirty unit of battle_units, then of camp_units.
void recompute_all_units();
// Flags the unit's table for a rebuild and notes that some unit waits for
// one, so that recompute_marked_units can skip its walks when none does.
void mark_attributes_dirty(Unit& unit);
// recompute_all_units, when a unit was marked since the last such walk.
void recompute_marked_units();
// The player, then every battle and camp unit, dirty or not.
void recompute_all_attributes();

