/*
 * Plays a seeded game for a fixed number of ticks and folds the global game state into a 64-bit
 * hash, so that two runs compare as 16 hex digits. The start-up opens the archive, the start seeds
 * the generator and returns the id base, the battle run advances the state, and the hash has to be
 * taken before the session is ended. A parent process can also run one test of this same program
 * again and pick the hash out of its output.
 */
#include "reproducible_battle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/units/unit_movement.h"
#include "game/game_update.h"
#include "game/session_flow.h"
#include "game/start_up.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace {

// FNV-1a over raw bytes.
struct SimulationHash {
    uint64_t value = 1469598103934665603ull;
    template <typename T>
    void add(const T& v) {
        // Values are hashed by their bytes, so 0.0 and -0.0 differ although they compare equal. A
        // type with padding must not be passed, as its padding bytes are not fixed.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) value = (value ^ b) * 1099511628211ull;
    }
};

}  // namespace

uint32_t battle_seed() {
    const char* text = std::getenv("QM_BATTLE_SEED");
    return text ? uint32_t(std::strtoul(text, nullptr, 10)) : 1234u;
}

std::string battle_hash_from_fresh_process(uint32_t seed, const std::string& test_name) {
    char self[4096] = {};
    // readlink writes no terminator; the byte held back from the zeroed buffer supplies it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
    const std::string command =
        "QM_BATTLE_SEED=" + std::to_string(seed) + " '" + self + "' --gtest_filter=" + test_name;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string hash;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        // The prefix is 12 characters long, so the 16 digits start at index 12. A later matching
        // line replaces an earlier one.
        if (text.rfind("battle-hash ", 0) == 0) hash = text.substr(12, 16);
    }
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the run of " << test_name << " with seed " << seed << " failed";
    return hash;
}

std::string simulation_hash(int64_t id_base) {
    const GameState& g = game_state;
    SimulationHash h;
    for (const auto& [id, unit] : g.battle_units) {
        h.add(id - id_base);
        h.add(unit.x);
        h.add(unit.y);
        b2Vec2 velocity = {0, 0};
        // A unit without a valid body counts as standing still, since Box2D must not be asked for
        // the velocity of an invalid id.
        if (b2Body_IsValid(unit.body)) velocity = b2Body_GetLinearVelocity(unit.body);
        h.add(velocity.x);
        h.add(velocity.y);
        h.add(unit.health);
        h.add(unit.alive);
        h.add(unit.dying);
        h.add(unit.visible);
        // A zero target stays 0: with an id base of 40 it would otherwise hash as -40 and differ
        // between processes.
        h.add(unit.target_id == 0 ? int64_t(0) : unit.target_id - id_base);
    }
    h.add(g.current_level);
    h.add(g.max_level);
    h.add(g.gold);
    h.add(g.battle_time);
    h.add(game_rng_state);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h.value));
    return text;
}

void start_up_headless_from_archive() {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    headless_mode = true;
    start_up_after_pak();
}

int64_t start_reproducible_game(uint32_t seed) {
    const std::string appdata = std::string(QM_BUILD_DIR) + "/battle-appdata-" + std::to_string(getpid());
    setenv("APPDATA", appdata.c_str(), 1);
    // Read before the session starts, because units made by it would move the counter on.
    const int64_t id_base = unit_id_counter;
    game_rng_state = seed;
    start_session(0, {.new_game = true, .seed = seed});
    return id_base;
}

void end_reproducible_session() {
    reset_session_state();  // frees the unit bodies' records
    destroy_physics_worlds();
}

void close_headless_start_up() {
    headless_mode = false;
    close_asset_paks();
}

void end_reproducible_game() {
    end_reproducible_session();
    close_headless_start_up();
}

LevelOneOutcome run_reproducible_battle(bool through_frame_update) {
    LevelOneOutcome outcome;
    GameState& g = game_state;
    for (int i = 0; i < reproducible_battle_ticks; ++i) {
        // Kept from before the tick, so that the checks below see what this one tick changed.
        const int32_t starts = g.level_start_count, level = g.current_level;
        const float change_timer = g.level_change_timer;
        if (through_frame_update) {
            update_game_frame(reproducible_battle_dt);
        } else {
            battle_tick(reproducible_battle_dt);
        }
        if (outcome.ended_at < 0 && level == 1) {
            // A win shows as the change timer rising from zero or below to above it, with a step
            // of one level up.
            if (change_timer <= 0 && g.level_change_timer > 0 && g.level_change_delta == 1) {
                outcome.ended_at = g.battle_time;
                outcome.won = true;
            } else if (g.level_start_count != starts && g.current_level == 1) {
                outcome.ended_at = g.battle_time;
                outcome.restarted_at_once = true;
            }
        }
        // level is the value before the tick, so this matches the very tick that goes from 1 to 2.
        if (outcome.level_two_started_at < 0 && level == 1 && g.current_level == 2) {
            outcome.level_two_started_at = g.battle_time;
            outcome.max_level_at_level_two = g.max_level;
        }
    }
    return outcome;
}
