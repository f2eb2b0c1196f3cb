// Totem triggers and effects. The triggers watch hits, deaths, rage stacks,
// attacks and unit updates and only queue TotemEvents; the schedule runs each
// copy later through run_totem_effect. The iron eagle, amber bear and orange
// fish act at once inside the hit and death code, and the jade wolf is an aura
// kept by the unit updates.
#pragma once
#include <cstdint>

#include "content/content_definition.h"  // the families
#include "content/totem_definitions.h"

struct Unit;

// Beam colours of show_totem_activation, by what the totem did.
enum TotemActivationType : int32_t {
    totem_activation_hit = 0,
    totem_activation_rage = 1,
    totem_activation_rupture = 2,
    totem_activation_heal = 3,
};

// `damage` is the hit's final damage; called only with a found attacker.
void trigger_totems_on_hit(Unit& attacker, Unit& victim, double damage);
// Called once the dead unit is marked not alive and before its bounty is
// rolled; `killer_id` 0: no killer.
void trigger_totems_on_death(int64_t killer_id, Unit& unit);
// The twilight catcher and amber drake: when a friendly unit dies and exactly
// one live friendly unit that was not raised by a totem remains.
void queue_last_ally_totem(TotemKind kind, const Unit& dead);
// The orange fish: an enraged friendly killer makes the dead unit drop more gold.
void apply_gold_status_on_kill(const Unit& killer, Unit& dead);

// Low-health triggers, the last-stand countdown and the jade wolf's aura of one
// unit; runs for dead units too while their bodies lie.
void update_unit_totem_triggers(Unit& unit, double dt);

// The beam from a totem to what it acts on, its sound, and the two windows
// of activations (one feeds the amethyst idol, the other an achievement).
void show_totem_activation(const Unit& totem, float x, float y, int32_t type);
// A hit beam from every placed totem of `totem_kind` to the point.
void show_totem_kind_activation(int32_t totem_kind, float x, float y);

// The effect of one scheduled totem activation; `source` may be null.
void run_totem_effect(TotemKind kind, Unit& totem, Unit* source, double amount, float x, float y);

// Area callbacks of the totem effects (contexts below). Each returns false,
// ending the query, once its totem has left the battle.
struct TotemAreaContext {
    int64_t totem_id = 0;
    double amount = 0;        // damage of totem_area_damage_hit
    bool show = false;        // totem_area_damage_hit: a beam to every victim
    uint32_t mask = 0;        // family of the rage, touch and rupture callbacks
    int64_t unit_id = 0;      // totem_area_touch_hit: the forced target
};
bool totem_area_damage_hit(Unit& unit, void* context);
bool totem_area_rage_hit(Unit& unit, void* context);
bool totem_area_touch_hit(Unit& unit, void* context);
bool totem_area_rupture_hit(Unit& unit, void* context);
