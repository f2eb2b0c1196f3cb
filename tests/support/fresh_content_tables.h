// For tests of what the content tables reach through their hook records (the
// tips' conditions, the keyword descriptions): the real tables over a default
// game state with no language loaded, and all three made afresh after.
#pragma once
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "platform/localisation.h"
#include "state/game_state.h"

struct FreshContentTables : testing::Test {
    void SetUp() override { make_afresh(); }
    void TearDown() override { make_afresh(); }
    static void make_afresh() {
        reset_localisation_for_tests();
        game_state = GameState{};
        init_content_tables();
    }
};
