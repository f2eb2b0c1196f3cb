// The chieftain's nine abilities, one for each bloodline. The player fires
// the selected one by holding the secondary-shot input once its cooldown has
// run out; some act on the unit under the cursor, some at the cursor, some
// around the chieftain. Only the first live chieftain of the battle acts.
#pragma once
#include <cstdint>

#include "content/chieftain_ability_definitions.h"
#include "state/battle_records.h"  // UnitSide

struct Unit;

// Once per battle tick: ages the damage links, runs the clock and lets the
// first acting chieftain use the selected ability.
void update_chieftain_ability(double dt);
// A live chieftain fights in the battle (alive, not dying, not walking in).
bool is_chieftain_alive();

// The abilities with their own steps. Each runs only when the ability fires;
// those that need a suitable selected unit return false without one, leaving
// the clock to run. The serpent's runs every tick: it casts its cloud when
// the ability fires and then lets the poison of every unit work.
void cast_serpent_cloud(double dt, Unit& chieftain);
bool cast_narg_teleport(Unit& chieftain);
void cast_brun_sacrifice(Unit& chieftain);
void cast_tarkar_beams(Unit& chieftain);
void cast_stalak_javelin(Unit& chieftain);
bool cast_arghan_links();

// The visitors of the abilities' circles (query_units_in_area); `context` is
// a ChieftainAreaContext. Each returns false only without a context.
struct ChieftainAreaContext {
    int64_t chieftain_id = 0;
    int64_t chieftain_card_id = -1;
    UnitSide side = side_neither;  // the chieftain's side
    double amount = 0;  // damage or heal the ability deals to each
    float x = 0, y = 0; // the chieftain's position, where beams start
};
bool gruk_strike_hit(Unit& unit, void* context);
bool serpent_cloud_hit(Unit& unit, void* context);
bool shaka_strike_hit(Unit& unit, void* context);
bool brun_heal_beam_hit(Unit& unit, void* context);
bool tarkar_beam_hit(Unit& unit, void* context);
