// The reproducible battle fought in the windowed game: the same ticks run
// through the frame update while presenting (effects, sounds, the camera,
// cursor picking) give the hash a fresh headless process prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reproducible_battle.h"
#include "ui_driver.h"
#include "state/game_state.h"

namespace {

std::string headless_hash(uint32_t seed) {
    const std::string command = "QM_BATTLE_SEED=" + std::to_string(seed) + " '" + QM_BUILD_DIR +
                                "/unit_tests_battle' --gtest_filter=ReproducibleBattle.LevelOneEndsAndTheFlowGoesOn";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string hash;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        if (std::string(line).rfind("battle-hash ", 0) == 0) hash = std::string(line).substr(12, 16);
    EXPECT_EQ(pclose(pipe), 0);
    return hash;
}

}  // namespace

TEST(ReproducibleBattleGl, PresentingGivesTheHeadlessHash) {
    ASSERT_TRUE(start_ui_driver());
    const int64_t id_base = start_reproducible_game(1234);
    ASSERT_EQ(game_mode, GameMode::battle);
    const LevelOneOutcome outcome = run_reproducible_battle(true);
    const std::string presented = simulation_hash(id_base);
    EXPECT_GT(outcome.ended_at, 0);
    EXPECT_EQ(presented, headless_hash(1234));
}
