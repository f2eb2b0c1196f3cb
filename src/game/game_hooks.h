// What the frame update calls in the headless layer above it. The batch of
// simulated runs (its rollover from one run to the next) belongs to headless,
// which sits above game, so the update goes through this record. Its one
// definition, in headless/game_hooks.cpp, holds the real functions from the
// start; tests may swap an entry and restore it.
#pragma once

struct GameHooks {
    // Per frame update, in every game mode: ends a batch run at its limit and
    // starts the next (headless_run_rollover).
    void (*headless_run_rollover)();
};
extern GameHooks game_hooks;
