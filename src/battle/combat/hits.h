// Hits, healing and death: every point of damage goes through
// apply_hit_to_unit, every heal through heal_unit and every counted death
// through handle_unit_death.
#pragma once
#include <cstdint>

#include "state/battle_records.h"

struct Unit;

// Two draws, always: the critical roll, then the knock-back roll.
HitRecord make_hit_record(const Unit& attacker);

// One hit as apply_hit_to_unit takes it; a call names what differs from a
// plain primary hit with no attacker.
struct UnitHit {
    double damage = 0;
    bool critical = false;
    int32_t chain_hops = 0;       // leaps of a chain started from the victim
    float knockback[2] = {0, 0};  // added to the victim's knock-back impulse
    bool knocked = false;         // staggers the victim
    int64_t attacker_id = 0;      // 0: none
    int64_t attacker_card_id = -1;
    // False for the hits a hit causes itself (reflection, splash, dissipation,
    // links): they cause none of their own.
    bool primary = true;
    int64_t statistics_source_id = 0;  // when not 0, credited instead of the attacker
    StatisticsSlot statistics_slot = unit_statistics_slot;
    bool ability_style = false;  // the floating number in the abilities' colour
};

void apply_hit_to_unit(Unit& victim, const UnitHit& hit);
// The same with the fields of a record (primary, credited to the attacker).
void apply_hit_record(Unit& victim, const HitRecord& hit, double damage, int32_t chain_hops);

// A diminishing heal heals 1 - n/50 of the amount, n being the unit's earlier
// diminishing heals; from the 51st on nothing.
void heal_unit(Unit& unit, double amount, int64_t healer_card_id, bool diminishing);
// Does nothing for a unit that is no longer alive.
void handle_unit_death(Unit& unit, double bonus_gold, int64_t killer_id, int64_t killer_card_id);
void revive_unit(Unit& unit);
// Replaces the unit by two queued copies one division further on.
void split_unit(Unit& unit);

// The splash of a critical hit or a dissipation: a secondary hit on every
// live unit of the side mask (0 any side).
struct SplashContext {
    double amount = 0;
    int64_t attacker_id = 0;
    int64_t attacker_card_id = 0;
    uint32_t side_mask = 0;
};
bool splash_query_callback(Unit& unit, void* context);
