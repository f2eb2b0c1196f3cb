/*
 * Holds the global game state and mode, and resets or copies whole records by assignment.
 */
#include "state/game_state.h"

GameState game_state;
GameMode game_mode = GameMode::title;

void init_game_state(GameState& record) {
    // Comes first, as it would overwrite both calls below.
    record = GameState{};
    init_attribute_table(record.player_attributes);
    init_battle_statistics(record.battle_statistics);
}

void destroy_game_state(GameState& record) { record = GameState{}; }

void copy_game_state(GameState& target, const GameState& source) {
    if (&target != &source) target = source;
}
