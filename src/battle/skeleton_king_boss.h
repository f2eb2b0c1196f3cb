// The skeleton king boss. Provisional: it holds its home point and does not
// attack until its behaviour is built.
#pragma once

struct Unit;

void update_skeleton_king(Unit& unit, double dt);
