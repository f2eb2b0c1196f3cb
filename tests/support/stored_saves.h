// Saves put on disk the way the game writes them, for tests of what loading
// them does: the two save folders, and a game of a given gold stored as one
// more revision of a slot's file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "battle/units/units.h"
#include "platform/frame_driver.h"
#include "progression/game_save.h"
#include "progression/revision_store.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

// No saves on disk, the slot summaries read afresh, and a default game on
// slot 0 that saves whenever asked (no fast simulation holding saves back).
inline void start_with_no_saves() {
    for (const std::string& folder : save_folders("")) std::filesystem::remove_all(folder);
    init_game_state(game_state);
    game_state.save_slot = 0;
    updates_per_frame = 0;
    init_slot_summaries();
}

// The folder every save goes to first, and the folder of the local copies.
inline std::string cloud_save_folder() { return save_folders("")[0]; }
inline std::string local_save_folder() { return save_folders("")[1]; }

// A state of `gold` with one card, stored as one more revision of slot
// `slot`'s normal file, written as save format `version`.
inline void store_gold(uint64_t slot, double gold, int32_t version = game_save_version) {
    GameState state;
    init_game_state(state);
    state.gold = gold;
    add_warband_card(state.warband, Card{});
    std::string payload = build_game_save(state);
    payload[40] = char(version);  // the version's low byte
    ASSERT_TRUE(write_revision(payload, save_file_name(slot, SessionMode::normal, ""), save_folders("")));
}
