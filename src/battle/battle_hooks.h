// Calls the battle makes into the layers above it, at the moment the battle
// needs them: the coins a kill drops, the totems that answer a hit, a death or
// a unit's tick, linked damage, achievement progress, the save after a camp
// change and the camp's mouse input. Their owners (abilities, progression,
// screens) sit above the battle, so the record's one definition, filled with
// the real functions, lives in game/battle_hooks.cpp: every program has them
// without a set-up call and they run exactly where the battle calls them. A
// test may swap an entry and put it back.
#pragma once
#include <cstdint>

struct Unit;
struct UnitHit;

struct BattleHooks {
    // A gold drop at (x, y): coins, or an immediate credit in fast simulation.
    void (*spawn_coins_for_gold)(double amount, float x, float y);

    // The totems' answers to a hit, a death and a fighter's tick.
    void (*trigger_totems_on_hit)(Unit& attacker, Unit& victim, double damage);
    void (*trigger_totems_on_death)(int64_t killer_id, Unit& unit);
    void (*update_unit_totem_triggers)(Unit& unit, double dt);
    // Every placed totem of the kind shows its activation toward (x, y).
    void (*show_totem_kind_activation)(int32_t totem_kind, float x, float y);

    // A primary hit passed on to the units linked to the victim.
    void (*propagate_linked_damage)(Unit& victim, const UnitHit& hit);

    // Achievement progress of a death, a revival and a rupture.
    void (*on_unit_death_achievements)(Unit& unit, bool by_fireball);
    void (*on_unit_revival_achievements)(const Unit& unit);
    void (*on_unit_rupture_achievements)(const Unit& unit);

    // Writes the game to its save slot (after a change in the camp).
    void (*save_current_game)();

    // The camp's mouse input per tick: the unit under the mouse, the held unit.
    void (*update_camp_hover)();
    void (*update_camp_drag)(double dt);
};

extern BattleHooks battle_hooks;
