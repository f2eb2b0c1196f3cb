// The hook record the headless layer fills for the frame update below it: a
// null entry would be a crash on the first frame of every run.
#include "game/game_hooks.h"

#include <gtest/gtest.h>

#include "headless/multi_run_page.h"
#include "hook_rows.h"

namespace game_hooks_test {

TEST(LayerHooks, TheGameHookIsTheHeadlessRunRollover) {
    const HookRow rows[] = {
        {"headless_run_rollover", as_any(game_hooks.headless_run_rollover), as_any(&headless_run_rollover)},
    };
    expect_hook_rows<GameHooks>(rows);
}

}  // namespace game_hooks_test
