// For tests that start and leave sessions: a new normal game on slot 0, run
// headless over the real content tables, and everything it made undone after.
#pragma once
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/files.h"
#include "state/game_state.h"

struct HeadlessSession : testing::Test {
    void SetUp() override {
        headless_mode = true;
        init_content_tables();
        start_normal_session(0, true);
    }
    void TearDown() override {
        set_write_fault_after_bytes(-1);
        reset_session_state();
        for (b2WorldId* world : {&game_state.battle_world, &game_state.camp_world, &game_state.coin_world})
            if (b2World_IsValid(*world)) {
                b2DestroyWorld(*world);
                *world = b2_nullWorldId;
            }
        game_mode = 0;
        headless_mode = false;
    }
};
