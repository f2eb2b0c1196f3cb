// A new game on slot 0 fought for a minute of battle time, reduced to one
// hash of the simulation. Shared by the headless run (printed by a fresh
// process) and the presenting run under Xvfb, which must give the same line.
// The verbs start, fight and end the game through the game layer; its
// headers stay in reproducible_battle.cpp, so a test of a lower layer (the
// auto-player's, the run records') drives a real game without seeing them.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int reproducible_battle_ticks = 3600;
inline constexpr double reproducible_battle_dt = 1.0 / 60;

// What the level flow did with level 1 during the run.
struct LevelOneOutcome {
    double ended_at = -1;          // battle time of the end of level 1
    bool won = false;
    double level_two_started_at = -1;
    int32_t max_level_at_level_two = 0;
    bool restarted_at_once = false;  // a loss started level 1 again in the same tick
};

// The seed of a printing run: QM_BATTLE_SEED when a parent process set it.
uint32_t battle_seed();

// The "battle-hash" line that `test_name` of this test program prints when
// run afresh with `seed`; empty when it printed none.
std::string battle_hash_from_fresh_process(uint32_t seed, const std::string& test_name);

// FNV-1a over the units, the level, the gold, the battle time and the game's
// generator: the simulation's values exactly, bit for bit. Ids are hashed
// relative to `id_base`, the last id before the session: a windowed process
// may have made units (the title screen's) before the game started.
std::string simulation_hash(int64_t id_base);

// Opens the generated archive and runs the start-up headless, as the
// headless runner does before its first session. Call under
// ASSERT_NO_FATAL_FAILURE.
void start_up_headless_from_archive();

// Starts the game the way the headless runner does: the game's generator
// and the new game's seed both from `seed`, nothing carried in, a fresh
// save folder. Returns the id base for simulation_hash.
int64_t start_reproducible_game(uint32_t seed);

// Undoes what start_reproducible_game made: the session's units and its
// physics worlds freed. The archive stays open for the next game.
void end_reproducible_session();

// Undoes what start_up_headless_from_archive and start_reproducible_game
// made: the session as end_reproducible_session, headless mode off and the
// archive closed.
void end_reproducible_game();

// Headless mode off and the archive closed, as after a headless start-up
// without a game.
void close_headless_start_up();

// Runs the ticks (through the frame update when `through_frame_update`,
// else the battle tick alone, as the headless runners do) and
// notes what became of level 1.
LevelOneOutcome run_reproducible_battle(bool through_frame_update);
