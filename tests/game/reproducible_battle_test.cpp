// The milestone of the battle: a new game fought headless for a minute of
// battle time is the same fight in every process that starts it with the
// same seed, and level 1 ends and the game goes on to what follows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "battle/units/unit_movement.h"
#include "game/start_up.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "reproducible_battle.h"

namespace {

std::string hash_from_fresh_process(uint32_t seed) {
    return battle_hash_from_fresh_process(seed, "ReproducibleBattle.LevelOneEndsAndTheFlowGoesOn");
}

}  // namespace

TEST(ReproducibleBattle, LevelOneEndsAndTheFlowGoesOn) {
    ASSERT_NO_FATAL_FAILURE(start_up_headless_from_archive());

    const int64_t id_base = start_reproducible_game(battle_seed());
    EXPECT_EQ(game_state.current_level, 1);
    EXPECT_FALSE(game_state.battle_units.empty());
    const LevelOneOutcome outcome = run_reproducible_battle(false);
    std::printf("battle-hash %s\n", simulation_hash(id_base).c_str());
    std::printf("level 1 %s at %.2f s; level %d at the end\n", outcome.won ? "won" : "lost", outcome.ended_at,
                game_state.current_level);

    ASSERT_GT(outcome.ended_at, 0) << "level 1 did not end";
    EXPECT_LE(outcome.ended_at, 60.0);
    if (outcome.won) {
        // A first win: level 2 follows 3.4 s later, and is the new highest.
        EXPECT_NEAR(outcome.level_two_started_at - outcome.ended_at, 3.4, 2 * reproducible_battle_dt);
        EXPECT_EQ(outcome.max_level_at_level_two, 2);
    } else {
        EXPECT_TRUE(outcome.restarted_at_once);
    }
    end_reproducible_game();
}

TEST(ReproducibleBattle, FreshProcessesPrintOneHashPerSeed) {
    const std::string first = hash_from_fresh_process(1234);
    const std::string again = hash_from_fresh_process(1234);
    const std::string other = hash_from_fresh_process(98765);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}
