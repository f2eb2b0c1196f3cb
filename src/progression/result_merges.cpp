#include "progression/result_merges.h"

#include <algorithm>
#include <string>

#include "content/game_content.h"
#include "platform/log.h"
#include "progression/achievements.h"
#include "progression/save_slots.h"
#include "progression/trials.h"
#include "state/game_state.h"

namespace {

// The slot's main save, read into `main` (a fresh default state); false with
// the call site's code in the log when there is none to read.
bool read_main_save(GameState& main, const char* code) {
    init_game_state(main);
    if (load_save_slot(uint64_t(game_state.save_slot), SessionMode::normal, "", main)) return true;
    log_line(std::string("read_save failed ") + code);
    return false;
}

bool write_main_save(const GameState& main) { return write_game_save(uint64_t(game_state.save_slot), "", main) > 0; }

void apply_trial_completion(GameState& main, TrialId trial, double reward) {
    main.trial_marks[trial] = true;
    main.gold += reward;
}

// Asked for once the completion is in the main save, so a completion still
// pending asks when it arrives.
void request_trial_achievements(const GameState& main) {
    unlock_achievement(achievement_first_trial);
    if (all_trials_completed(main)) unlock_achievement(achievement_every_trial);
}

void apply_mission_result(GameState& main, bool won, int32_t mission) {
    if (won) main.mission_id = std::max(main.mission_id, mission + 1);
    main.mission_in_progress = false;
}

// Everything the session still owes the main save goes in one write.
void apply_pending(GameState& main) {
    const PendingResults& pending = game_state.pending_results;
    if (pending.trial_completion) apply_trial_completion(main, pending.trial, pending.trial_reward);
    if (pending.mission_result) apply_mission_result(main, pending.mission_won, pending.mission);
}

// After a write that reached a folder: what was pending has arrived.
void pending_arrived(const GameState& main) {
    if (game_state.pending_results.trial_completion) request_trial_achievements(main);
    game_state.pending_results = PendingResults{};
}

void insert_under_open_screens(OverlayId id) {
    std::vector<OverlayId>& stack = game_state.ui.overlay_stack;
    stack.insert(stack.begin(), id);
}

}  // namespace

void record_trial_completion() {
    GameState& g = game_state;
    if (g.session_mode != SessionMode::trial || !is_trial(g.trial_index)) return;
    // Runs every battle step: the cheap test first, since the progress
    // callback builds its text.
    if (!g.ui.trial_running || trial_progress_value(g.trial_index) < 1.0f) return;

    GameState main;
    if (read_main_save(main, "PWJ606JS3J3")) {
        const double reward = 4.0 * g.trial_reward_gold;
        apply_pending(main);
        apply_trial_completion(main, g.trial_index, reward);
        if (write_main_save(main)) {
            pending_arrived(main);
            request_trial_achievements(main);
        } else {
            g.pending_results.trial_completion = true;
            g.pending_results.trial = g.trial_index;
            g.pending_results.trial_reward = reward;
        }
    }
    destroy_game_state(main);
    insert_under_open_screens(OVERLAY_TRIAL_COMPLETED);
    g.ui.trial_running = false;
    save_current_game();
}

void transfer_trial_gold() {
    GameState& g = game_state;
    PendingResults& pending = g.pending_results;
    if (g.session_mode != SessionMode::trial && !pending.trial_completion && !pending.mission_result) return;
    GameState main;
    if (read_main_save(main, "FJWO6JS93")) {
        apply_pending(main);
        if (g.session_mode == SessionMode::trial) main.gold += g.trial_gold;
        if (write_main_save(main)) {
            if (g.session_mode == SessionMode::trial) g.trial_gold = 0;
            pending_arrived(main);
        }
    }
    destroy_game_state(main);
}

void record_mission_result(bool won) {
    GameState& g = game_state;
    GameState main;
    if (read_main_save(main, "JFPW602ND323")) {
        apply_pending(main);
        apply_mission_result(main, won, g.mission_id);
        if (write_main_save(main)) {
            pending_arrived(main);
        } else {
            g.pending_results.mission_result = true;
            g.pending_results.mission_won = won;
            g.pending_results.mission = g.mission_id;
        }
    }
    destroy_game_state(main);
    insert_under_open_screens(won ? OVERLAY_MISSION_REWARDS : OVERLAY_RETURN_TO_BATTLEFRONT);
}
