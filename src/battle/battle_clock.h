// The battlefield's animation clock, apart from the frame update that
// advances it, so that the simulation and the screens can read it.
#pragma once

// Seconds of battle time: advanced by every battle tick (so also in a battle
// driven by the tick alone) and standing still while paused.
extern double battle_seconds;
