// Damage links between pairs of units. Provisional: the record is empty until
// damage links are built; the game state already keeps their list.
#pragma once
#include <cstdint>

struct DamageLink {};
struct Unit;

// Passes a primary hit on to the victim's linked partners. Provisional: there
// are no links yet, so it does nothing.
inline void propagate_linked_damage(Unit&, double /*damage*/, bool /*critical*/, int32_t /*chain_hops*/,
                                    float /*knockback_x*/, float /*knockback_y*/, bool /*knocked*/,
                                    int64_t /*attacker_id*/, int64_t /*attacker_card_id*/,
                                    int64_t /*statistics_source_id*/, int32_t /*statistics_slot*/) {}
