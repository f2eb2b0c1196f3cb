// A test suite over the real game started headless from the generated
// archive once for the whole suite, as the simulation runner starts it.
#pragma once
#include <gtest/gtest.h>

#include "reproducible_battle.h"

struct HeadlessGameSuite : testing::Test {
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(start_up_headless_from_archive()); }
    static void TearDownTestSuite() { close_headless_start_up(); }
};
