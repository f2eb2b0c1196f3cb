// The paladin's protection beam: every half second a one-in-ten chance to
// give a random wounded enemy below half health the permanent PROT effect,
// which halves the damage it takes. A unit is chosen once while its
// beam_protected mark stands.
#pragma once

struct Unit;
struct StatusEffect;

// For every battle unit each tick; only a live paladin beams.
void update_protection_beam(double dt, Unit& unit);
// The permanent PROT effect.
StatusEffect protection_effect();
