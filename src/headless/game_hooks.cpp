/*
 * Fills the game's hook table before any dynamic initialisation can run.
 */
#include "game/game_hooks.h"

#include "headless/multi_run_page.h"

constinit GameHooks game_hooks = {
    .headless_run_rollover = headless_run_rollover,
};
