// Each boss level fought headless for a minute of battle time from a new
// game: the boss hurts the warband, and a fresh process with the same seed
// fights the very same fight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "game/start_up.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "reproducible_battle.h"

namespace boss_levels_test {

struct BossRun {
    std::string hash;
    int32_t boss_kind = 0;  // the unit kind of the boss on the field
    bool warband_hurt = false;
};

// The child's lines for `level`, from this test program run afresh.
BossRun run_in_fresh_process(int32_t level) {
    BossRun run;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return run;
    const std::string command = "QM_BOSS_LEVEL=" + std::to_string(level) + " '" + self +
                                "' --gtest_filter=BossBattle.FightsOneLevel";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (text.rfind("boss-hash ", 0) == 0) run.hash = text.substr(10, 16);
        if (text.rfind("boss-kind ", 0) == 0) run.boss_kind = std::atoi(text.c_str() + 10);
        if (text.rfind("warband-hurt 1", 0) == 0) run.warband_hurt = true;
    }
    EXPECT_EQ(pclose(pipe), 0) << "the run of level " << level << " failed";
    return run;
}

// Run by the test below in a child process; skipped on its own.
TEST(BossBattle, FightsOneLevel) {
    const char* level_text = std::getenv("QM_BOSS_LEVEL");
    if (!level_text) GTEST_SKIP() << "run by EachBossHurtsTheWarbandTheSameWayTwice";
    const int32_t level = int32_t(std::strtol(level_text, nullptr, 10));
    // The headless runner's view: the king's blast band depends on it.
    virtual_half_width = 480;
    virtual_half_height = 270;
    window_aspect = 854.0f / 480.0f;
    ASSERT_NO_FATAL_FAILURE(start_up_headless_from_archive());

    const int64_t id_base = start_reproducible_game(4242);
    game_state.free_level_choice = true;
    go_to_level(level);
    int32_t boss_kind = 0;
    bool hurt = false;
    std::map<int64_t, double> player_health;
    for (int i = 0; i < reproducible_battle_ticks; ++i) {
        battle_tick(reproducible_battle_dt);
        for (const auto& [id, unit] : game_state.battle_units) {
            if (unit_definition(unit).own_behaviour) boss_kind = unit_definition(unit).kind;
            if (!is_player_side_tags(unit_tags(unit)) || unit.kind != UnitOrTotem::unit) continue;
            auto [it, fresh] = player_health.try_emplace(id, unit.health);
            // On a boss level the boss is the only enemy: what hurts the warband is the boss.
            if (!fresh && unit.health < it->second) hurt = true;
            it->second = unit.health;
        }
    }
    std::printf("boss-hash %s\n", simulation_hash(id_base).c_str());
    std::printf("boss-kind %d\nwarband-hurt %d\n", boss_kind, int(hurt));
    end_reproducible_game();
}

TEST(BossBattle, EachBossHurtsTheWarbandTheSameWayTwice) {
    const struct {
        int32_t level, boss_kind;
    } levels[] = {{100, unit_kind_grub}, {200, unit_kind_skeleton_king}, {300, unit_kind_snake}, {400, unit_kind_golem}};
    for (const auto [level, boss_kind] : levels) {
        const BossRun first = run_in_fresh_process(level);
        const BossRun again = run_in_fresh_process(level);
        ASSERT_EQ(first.hash.size(), 16u) << level;
        EXPECT_EQ(first.hash, again.hash) << level;
        EXPECT_EQ(first.boss_kind, boss_kind) << level;
        EXPECT_TRUE(first.warband_hurt) << level;
    }
}

}  // namespace boss_levels_test
