/*
 * Draws the screens around trials: the paged list, the dialog shown when another trial is in
 * progress, the completion dialog and the small progress panel. The texts come from the trial
 * definitions through shared helpers, so the list's tooltip and the panel's tooltip word
 * conditions and rewards alike. The list and dialogs appear while their overlay is in the stack
 * and act only when it is on top; the panel depends on the session mode instead. Buttons hand over
 * to start_trial, continue_trial, request_trial and leave_trial, and game_state carries the
 * running and the requested trial between these calls.
 */
#include "ui/hud/trial_screens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "progression/trials.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/descriptions/effect_descriptions.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr Colour white{1, 1, 1, 1};
constexpr int32_t entries_per_page = 5;
const Mat4 identity = mat4_identity();

// Indexes without a check, so the trial must have passed is_trial or come from a loop over the
// table.
const TrialDefinition& definition_of(TrialId trial) { return game_content.trial_definitions[size_t(trial)]; }

bool top_is(OverlayId id) { return draw_flag_stack_top_is(game_state.ui.overlay_stack, id); }

// For parts of the HUD that stay usable under one particular dialog as well as with no overlay at
// all.
bool stack_empty_or_top_is(OverlayId id) { return game_state.ui.overlay_stack.empty() || top_is(id); }

std::string trial_name(TrialId trial) { return translate(definition_of(trial).key); }

// The definition's values are filled into the placeholders of the translated "-description" text.
std::string trial_description(TrialId trial) {
    const TrialDefinition& definition = definition_of(trial);
    return format_positional(translate(definition.key + "-description"), definition.description_values);
}

// The value a trial's modifier applies: it has one level.
double modifier_value(const AttributeModifier& modifier) {
    // An empty value list counts as 0, and that 0 still goes through the transform if there is
    // one.
    const double v = modifier.values.empty() ? 0.0 : modifier.values[0];
    return modifier.transform ? modifier.transform(v) : v;
}

std::string effect_line(const AttributeModifier& modifier, double value) {
    return format_effect_line(modifier, value, 1.0f, true, nullptr);
}

// Whether a reward line of the completion message says anything.
bool reward_says_something(const AttributeModifier& modifier) {
    // A multiplier of 1 changes nothing and is left out, while 1.5 is shown. A value of 0 is left
    // out unless the modifier asks to be shown at zero.
    const double value = modifier_value(modifier);
    if (modifier.operation == modifier_multiplier && value == 1) return false;
    return value != 0 || modifier.show_when_zero;
}

bool is_button_pressed_look() { return left_button_down; }

}  // namespace

// The running trial comes first, even if it isn't enabled, and is skipped in the loop so that it
// isn't listed twice. With 3 running and 0, 1 and 3 enabled, the result is 3, 0, 1.
// draw_trials_screen relies on this order when it puts the "in progress" heading over the first
// row.
std::vector<TrialId> listed_trials() {
    std::vector<TrialId> out;
    const TrialId running = game_state.trial_index;
    if (is_trial(running)) out.push_back(running);
    for (int32_t i = 0; i < trial_definition_count; ++i) {
        const TrialId trial = TrialId(i);
        if (trial != running && definition_of(trial).enabled) out.push_back(trial);
    }
    return out;
}

// Appends to the block without clearing it, so a caller can put its own paragraphs first and has
// to set the width itself.
void add_trial_condition_paragraphs(RichTextBlock& block, TrialId trial, bool with_previews) {
    const TrialDefinition& definition = definition_of(trial);
    // Collected before anything is added, because the heading's gap depends on whether a
    // restriction is left. A value that is not a number marks a line to leave out. The pointers
    // refer to the definition's own list, which this function doesn't change.
    std::vector<const AttributeModifier*> restrictions;
    for (const AttributeModifier& m : definition.restrictions)
        if (!std::isnan(modifier_value(m))) restrictions.push_back(&m);
    // Every line of the conditions, the last too, keeps 10 units to the next,
    // so "Rewards" stands apart from them.
    add_paragraph(block, translate("trial-conditions"), 12, font_slot_bold, restrictions.empty() ? 10.0f : 0.0f);
    for (const AttributeModifier* m : restrictions)
        add_paragraph(block, effect_line(*m, modifier_value(*m)), 10, font_slot_regular, 10);
    add_paragraph(block, translate("rewards"), 12, font_slot_bold);
    // The preview marks the trial completed for one recompute; a completed
    // trial has nothing left to preview.
    const bool previews = with_previews && !game_state.trial_marks[trial];
    const std::vector<std::vector<std::string>> lines =
        previews ? describe_effect_list(definition.rewards, &trial, &trial) : std::vector<std::vector<std::string>>();
    // Runs by index because lines[i] belongs to rewards[i]; filtering the rewards first would pair
    // previews with the wrong reward.
    for (size_t i = 0; i < definition.rewards.size(); ++i) {
        const AttributeModifier& m = definition.rewards[i];
        if (std::isnan(modifier_value(m))) continue;
        add_paragraph(block, effect_line(m, modifier_value(m)), 10);
        // Without previews the outer list is empty, so this test also switches them off.
        if (i < lines.size())
            for (const std::string& line : lines[i]) add_paragraph(block, line, 10);
    }
}

void build_trial_panel_tooltip(RichTextBlock& block, TrialId trial, const std::string& progress) {
    block = RichTextBlock{};
    block.max_width = 250;
    add_paragraph(block, trial_name(trial), 12);
    add_paragraph(block, trial_description(trial), 10, font_slot_italic);
    // The progress line keeps the conditions' own 10 units to "Conditions".
    add_paragraph(block, progress, 10, font_slot_italic, 10);
    // No previews here: the panel's tooltip describes the trial being played, whereas the list's
    // tooltip asks for them.
    add_trial_condition_paragraphs(block, trial, false);
}

void draw_trial_conditions(Vec3 anchor, TrialId trial) {
    if (!is_trial(trial)) return;
    RichTextBlock block;
    block.max_width = 250;
    add_trial_condition_paragraphs(block, trial, true);
    draw_tooltip_box(block, anchor, tooltip_above, false);
}

bool draw_trial_entry(int32_t event, TrialId trial, float offset, float depth) {
    if (!is_trial(trial)) return false;
    // The row's middle: offset 10 gives o = 24 and t = 126, and the next row at offset 70 gives t
    // = 66. The hover areas are 56 high, so rows 60 apart leave 4 units between them.
    const float o = offset + 14, t = 150 - o;
    const bool running = trial == game_state.trial_index;
    const bool interactive = top_is(OVERLAY_TRIALS);

    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("white"));
    current_sprite.size = {320, 28};
    current_sprite.logical_size = {320, 28};
    current_sprite.position = {0, t, depth};
    current_sprite.colour = {1, 1, 1, running ? 0.2f : 0.05f};
    draw_sprite();

    // The hover area ends where the buttons begin: at x = 150 for the running trial, whose first
    // button starts at 157, and at 230 otherwise, before the button at 240. Pointing at a button
    // therefore doesn't open the tooltip.
    if (interactive && mouse_in_rect({-320, t - 28}, {running ? 470.0f : 550.0f, 56}))
        draw_trial_conditions({-280, 170 - o, depth - 0.1f}, trial);

    RichTextBlock block;
    // The text starts at -310, so these widths end it at 150 and 230, the same borders as the
    // hover area.
    block.max_width = running ? 460 : 540;
    std::string name = trial_name(trial);
    if (game_state.trial_marks[trial]) name += color_markup(" (" + translate("completed") + ")", {0, 1, 0, 1});
    add_paragraph(block, name, 14, font_slot_bold);
    add_paragraph(block, trial_description(trial) + " " + format_positional(translate("challenge-win-level"), {"60"}),
                  9, font_slot_italic);
    draw_rich_text_from_top(block, {-310, 170 - o, depth});

    // The callbacks run inside draw_button, while `trial` still lives.
    void* user = &trial;
    if (running) {
        // Returns only when the event was consumed; otherwise the second button must still be
        // drawn and offered the event.
        if (draw_button(event, {190, t, depth}, {66, 40}, translate("continue"), continue_trial, user,
                        {.enabled = interactive, .glyph_limit = 8}))
            return true;
        return draw_button(event, {270, t, depth}, {60, 40}, translate("restart"), start_trial, user,
                           {.enabled = interactive, .glyph_limit = 8});
    }
    // A trial that isn't running goes through request_trial, while "restart" above calls
    // start_trial directly.
    return draw_button(event, {270, t, depth}, {60, 40}, translate("start"), request_trial, user,
                       {.enabled = interactive, .glyph_limit = 6});
}

bool draw_trials_screen(int32_t event) {
    SessionUiState& ui = game_state.ui;
    if (!overlay_stack_contains(ui.overlay_stack, OVERLAY_TRIALS)) return false;
    constexpr float z = 11;
    draw_centred_panel(ui_sprite("ui-tooltip"), 0.05f, {0, 0, z}, {680, 420});

    RichTextBlock explanation;
    explanation.max_width = 600;
    add_paragraph(explanation, translate("trials-explanation"), 10, font_slot_italic);
    draw_rich_text_from_top(explanation, {-315, 180, z});

    const std::vector<TrialId> entries = listed_trials();
    // Rounds up: 11 entries give (11 + 4) / 5 = 3 pages. An empty list still counts as one page,
    // which keeps the clamp's bounds in order.
    const int32_t pages = std::max<int32_t>(1, (int32_t(entries.size()) + entries_per_page - 1) / entries_per_page);
    // The page is stored between draws and counts from 1, while the list can shrink, so it is
    // brought back into range before it is used.
    ui.trials_page = std::clamp(ui.trials_page, 1, pages);
    const TrialId running = game_state.trial_index;
    float offset = 10;
    if (ui.trials_page == 1 && is_trial(running) && definition_of(running).enabled) {
        RichTextBlock heading;
        heading.max_width = 500;
        add_paragraph(heading, translate("in-progress"), 14, font_slot_bold, 0, {0.8f, 0.8f, 0.8f, 1});
        draw_rich_text_from_top(heading, {-315, 155, z});
        // Starts the first row 15 units lower than usual to make room for the heading.
        offset = 25;
    }
    // Page 1 starts at entry 0 and page 2 at entry 5; the loop's upper bound cuts a last page that
    // isn't full.
    const size_t first = size_t(ui.trials_page - 1) * entries_per_page;
    for (size_t i = first; i < std::min(entries.size(), first + entries_per_page); ++i) {
        // Stops at once when a row consumed the event: its callback may have changed the trial
        // state that the remaining rows would be drawn from.
        if (draw_trial_entry(event, entries[i], offset, z)) return true;
        // The running trial's row gets 10 units more, which sets it apart from the rows below.
        offset += entries[i] == running ? 70 : 60;
    }

    const bool interactive = top_is(OVERLAY_TRIALS);
    // The pager writes the stored page directly, so a new page shows at the next draw.
    if (draw_pager(event, {0, -183, z}, interactive, pages, &ui.trials_page)) return true;
    return draw_close_button(event, {330, 200, 8}, 1, interactive, pop_overlay, nullptr);
}

bool draw_trial_in_progress_dialog(int32_t event) {
    GameState& g = game_state;
    if (!is_trial(g.trial_index) || !overlay_stack_contains(g.ui.overlay_stack, OVERLAY_TRIAL_IN_PROGRESS)) return false;
    RichTextBlock block;
    block.max_width = 350;
    add_paragraph(block, translate("the-trial-in-progress"), 14, font_slot_bold);
    DialogChoice result = dialog_choice_none;
    const bool consumed = draw_confirm_dialog(event, {0, 0, 8}, block, translate("start"), translate("close"), &result,
                                              {.interactive = top_is(OVERLAY_TRIAL_IN_PROGRESS)});
    if (result == dialog_choice_back) {
        // Pops the right overlay because the dialog takes input only while its own overlay is on
        // top.
        g.ui.overlay_stack.pop_back();
    } else if (result == dialog_choice_confirm && is_trial(g.requested_trial)) {
        // start_trial takes a pointer, as a button callback does; the local copy keeps its
        // argument apart from game_state while it runs.
        TrialId trial = g.requested_trial;
        start_trial(&trial);
    }
    return consumed;
}

void build_trial_completed_text(RichTextBlock& block) {
    const GameState& g = game_state;
    block = RichTextBlock{};
    // With no valid trial the block is left empty rather than holding text from an earlier call.
    if (!is_trial(g.trial_index)) return;
    const TrialDefinition& definition = definition_of(g.trial_index);
    add_paragraph(block, translate("you-completed-the-trial") + " " + trial_name(g.trial_index), 14, font_slot_regular,
                  5);
    add_paragraph(block, translate("rewards"), 12, font_slot_bold);
    // Filtered first so that the last visible line is known: the others keep 5 units to the next
    // line, the last keeps none.
    std::vector<const AttributeModifier*> shown;
    for (const AttributeModifier& m : definition.rewards)
        if (reward_says_something(m)) shown.push_back(&m);
    for (size_t i = 0; i < shown.size(); ++i)
        add_paragraph(block, effect_line(*shown[i], modifier_value(*shown[i])), 10, font_slot_regular,
                      i + 1 < shown.size() ? 5.0f : 0.0f);
    add_paragraph(block, translate("gold-gain"), 12, font_slot_bold);
    // The gold shown is four times the stored amount: a stored 25 reads as 100.
    add_paragraph(block, "+" + format_number_short(4 * g.trial_reward_gold, 2), 10, font_slot_regular, 0,
                  {226 / 255.0f, 197 / 255.0f, 46 / 255.0f, 1});
}

bool draw_trial_completed_dialog(int32_t event) {
    GameState& g = game_state;
    if (g.session_mode != SessionMode::trial || !is_trial(g.trial_index) ||
        !overlay_stack_contains(g.ui.overlay_stack, OVERLAY_TRIAL_COMPLETED))
        return false;
    RichTextBlock block;
    build_trial_completed_text(block);
    DialogChoice result = dialog_choice_none;
    const bool consumed = draw_confirm_dialog(event, {0, 0, 8}, block, translate("leave-trial"), translate("close"),
                                              &result, {.interactive = top_is(OVERLAY_TRIAL_COMPLETED)});
    // "Close" takes down only the dialog and leaves the session in trial mode, so the panel stays;
    // the other choice leaves the trial.
    if (result == dialog_choice_back) g.ui.overlay_stack.pop_back();
    else if (result == dialog_choice_confirm) leave_trial();
    return consumed;
}

bool draw_trial_panel(int32_t event) {
    const GameState& g = game_state;
    if (g.session_mode != SessionMode::trial || !is_trial(g.trial_index)) return false;
    const TrialId trial = g.trial_index;
    const TrialDefinition& definition = definition_of(trial);
    TrialProgress progress;
    // The progress function is optional; without one the panel shows the defaults of
    // TrialProgress.
    if (definition.progress) definition.progress(progress, trial);
    // Held to 0..1, because the bars below use both p and 1 - p as widths and a value outside
    // would make one of them negative.
    const float p = std::clamp(progress.fraction, 0.0f, 1.0f);
    constexpr float z = 12;
    const bool reachable = stack_empty_or_top_is(OVERLAY_TRIAL_COMPLETED);

    set_sprite_nine_slice(ui_sprite("ui-tooltip"), {-400, 225, z}, {200, 45});
    // The same rectangle as the box drawn above. The leave button lies inside it, so both hover
    // flags can be true at once.
    const bool box_hovered = reachable && mouse_in_rect({-400, 225}, {200, 45});
    draw_plain_text({-378, 252, z}, 10, white, translate("trial"), {.slot = font_slot_bold});

    auto bar = [&](float x, float width, Colour colour) {
        reset_current_sprite();
        current_sprite.position = {x, 239.5f, z};
        current_sprite.size = {width, 15};
        current_sprite.logical_size = {width, 15};
        current_sprite.colour = colour;
        draw_sprite_top_left();
    };
    // Two bars side by side always fill 70 units: p = 0.25 draws 17.5 of green from -320 and 52.5
    // of dark from -302.5.
    bar(-320, 70 * p, {49 / 255.0f, 150 / 255.0f, 10 / 255.0f, 1});
    bar(-320 + 70 * p, 70 * (1 - p), {13 / 255.0f, 13 / 255.0f, 13 / 255.0f, 1});
    // Cut off, not rounded, so 99.9 percent reads 99% and 100% appears only at the full fraction.
    // The text is centred at -285, the middle of the bar.
    draw_plain_text({-285, 239.5f, z}, 10, white, std::to_string(int32_t(std::trunc(100 * p))) + "%",
                    {.centred = true, .slot = font_slot_bold});

    const Vec3 leave{-230, 247, z};
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("button24-normal"));
    current_sprite.position = leave;
    // Tested while the button's frame is the current sprite; the quit icon replaces it further
    // down.
    const bool leave_hovered = reachable && mouse_over_sprite(0, 0, identity);
    if (leave_hovered) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            leave_trial();
            // Returns without drawing the rest, since the trial this panel describes has just been
            // left.
            return true;
        }
        const SpriteAnimation& look = ui_sprite(is_button_pressed_look() ? "button24-active" : "button24-hover");
        // Only the texture rectangle changes, so the button keeps the place and size it was tested
        // with.
        if (!look.frames.empty()) current_sprite.uv = look.frames[0].uv;
    }
    draw_sprite();
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("icon-quit"));
    current_sprite.position = leave;
    draw_sprite();

    // The button's tip is tried first because the box is hovered there too; in the other order it
    // would never show.
    if (leave_hovered) {
        RichTextBlock tip;
        add_paragraph(tip, translate("leave-trial-with-tip"), 10);
        // Depth 11.9 puts the tooltip just in front of the panel at 12.
        draw_tooltip_box(tip, {-230, 240, 11.9f}, tooltip_below, false);
    } else if (box_hovered) {
        RichTextBlock tip;
        build_trial_panel_tooltip(tip, trial, progress.text);
        draw_tooltip_box(tip, {-300, 240, 11.9f}, tooltip_below, false);
    }
    return false;
}
