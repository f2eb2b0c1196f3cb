// The paladin's protection beam. Provisional: no beam until it is built.
#pragma once

struct Unit;

void update_protection_beam(double dt, Unit& unit);
