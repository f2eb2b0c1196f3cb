// The trial screens: the trials list (overlay 6, opened at the camp's hut),
// the question when another trial already runs (overlay 7), the message on
// completing a trial (overlay 8), and the small panel at the top left of the
// battle during a trial session. Each draws and hit-tests in one call and
// returns true when it consumed the event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/trial_definitions.h"
#include "render/draw_types.h"
#include "render/rich_text.h"

bool draw_trials_screen(int32_t event);
bool draw_trial_in_progress_dialog(int32_t event);
bool draw_trial_completed_dialog(int32_t event);
bool draw_trial_panel(int32_t event);

// One row of the list: band, name and description, and its buttons; `offset`
// moves it down from the top of the list, `depth` is its layer.
bool draw_trial_entry(int32_t event, TrialId trial, float offset, float depth);
// The tooltip of a trial's restrictions and rewards above `anchor`; the
// rewards of a trial not yet completed show what they would change.
void draw_trial_conditions(Vec3 anchor, TrialId trial);

// The list's trials in order: the running one first, then every other
// enabled trial by index.
std::vector<TrialId> listed_trials();
// Appends the conditions' paragraphs: "trial-conditions", the restrictions,
// "rewards" and the rewards, each followed by its before/after lines when
// `with_previews` is set.
void add_trial_condition_paragraphs(RichTextBlock& block, TrialId trial, bool with_previews);
// The trial panel's tooltip: the trial's name, description and progress, then its conditions.
void build_trial_panel_tooltip(RichTextBlock& block, TrialId trial, const std::string& progress);
// The completion message: the trial's name, the rewards that say something
// and the gold the completion pays.
void build_trial_completed_text(RichTextBlock& block);
