// Creating units and their physics bodies, the spawn queue, the warband's
// cards and its deployment onto the battlefield.
#pragma once
#include <cstdint>
#include <vector>

#include "content/unit_definitions.h"
#include "platform/random.h"
#include "state/game_state.h"

// The row of unit_definitions, or null for a row that does not exist (a
// damaged save, a unit not set up yet).
const UnitDefinition* find_unit_definition(uint32_t definition);
// The battle unit of that id, null when there is none (0 is never an id).
Unit* find_battle_unit(int64_t id);

// The unit of `map` under the current unit_id_counter; a default unit is
// inserted there when there is none.
Unit& get_or_create_unit(UnitMap& map);
// Puts every member of `unit` at its construction value.
void init_unit_record(Unit& unit);
// A new battle unit (a unit, not a totem) under the next id, set up in battle_world.
Unit& spawn_battle_unit(uint32_t definition, float x, float y, float angle, int32_t group);
// Completes a unit whose id, kind, definition and position are set: its
// attributes and health, its body in `world` (none without a world), its
// per-kind random factors, home point and random phase. The random values
// come from `rng`: the battle passes game_rng_state; a unit made only to be
// described or drawn passes presentation_rng_state, so that showing it never
// changes the simulation.
void init_unit(Unit& unit, b2WorldId world, uint32_t& rng);
void create_unit_body(b2WorldId world, Unit& unit);
// The unit a card would bring, outside every world, made only to be priced or
// described; its random values come from `rng`.
Unit card_sample_unit(const Card& card, uint32_t& rng);
// The records unit and bird bodies carry, owned here so that they are all
// released with the process. Deleting a record that is not live does nothing.
UnitBodyUserData* new_body_user_data(const UnitBodyUserData& data);
void delete_body_user_data(void* record);
void destroy_unit_body(b2WorldId world, Unit& unit);
// Sets the density of every shape of the body (negative counts as 0) and
// recomputes its mass. A body without shapes is left alone.
void set_body_density(b2BodyId body, float density);

// Turns every queued spawn request into a battle unit, in queue order.
void drain_spawn_queue();
// Inserts a copy of `card` under the next card id and returns the stored card.
Card& add_warband_card(std::map<int64_t, Card>& warband, const Card& card);
// Puts the placed warband cards onto the battlefield of `level`.
void deploy_warband(int32_t level);
// The three phases of a wizard boss, their colours drawn in random order
// from `rng` (the generator init_unit was given).
std::vector<BossPhase> build_boss_phases(uint32_t& rng = game_rng_state);
// Stops every battle unit's voice and the arrival sequence's two sounds.
void stop_unit_sounds();
