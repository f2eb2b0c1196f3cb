/*
 * Routes a UI event through the screens of the current game mode and runs the black fades between
 * modes. A screen draws and hit-tests in one call, and the first to return true ends the pass, so
 * the call order is also the input priority. Changes of mode go through queued transitions whose
 * callbacks run at full black. The intro's slide timer and its skips both end in
 * finish_intro_slideshow, where a flag keeps it to one fade per intro.
 */
#include "ui/ui_root.h"

#include <cmath>

#include "audio/music_playlists.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "content/game_content.h"
#include "progression/session_actions.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "ui/hud/prestige_question.h"
#include "ui/screens.h"

TitleState title_state;
IntroState intro_state;
std::vector<ScreenTransition> screen_transitions;
std::vector<OverlayId> intro_overlay_stack;
bool (*ui_test_screen)(int32_t event) = nullptr;

namespace {

// The overlays that stay over the battle (and the intro): the top-only
// dialogs, then the prestige question and the settings window wherever they
// are. True when the event ends here.
bool dispatch_overlays(int32_t event, std::vector<OverlayId>& stack, bool with_prestige) {
    draw_overlay_backdrop(stack);
    // The switch looks at the top entry alone: a pause menu beneath a quit confirmation is neither
    // drawn nor clickable until the confirmation is popped.
    if (!stack.empty()) {
        bool consumed = false;
        switch (stack.back()) {
            case OVERLAY_QUIT_CONFIRM: consumed = draw_leave_quit_confirmation(event, stack, false); break;
            case OVERLAY_LEAVE_TO_TITLE_CONFIRM: consumed = draw_leave_quit_confirmation(event, stack, true); break;
            case OVERLAY_PAUSE_MENU: consumed = draw_pause_menu(event, stack); break;
            default: break;
        }
        if (consumed) return true;
    }
    if (with_prestige && overlay_stack_contains(stack, OVERLAY_PRESTIGE_CONFIRM)) {
        draw_prestige_question(event);
        return true;  // modal
    }
    return overlay_stack_contains(stack, OVERLAY_SETTINGS) && draw_settings_window(event);
}

bool dispatch_title(int32_t event) {
    // Left presses and releases are swallowed before a screen sees them, while paint still passes,
    // so the title stays visible under its fade.
    if (title_state.transition_running && (event == ui_left_down || event == ui_left_up)) return true;
    // With two flags set at once the earlier test wins, for example the save slots over the
    // settings.
    if (title_state.save_slots_open) return draw_save_slot_screen(event);
    if (title_state.credits_open) return draw_credits_window(event);
    if (title_state.settings_open) return draw_settings_window(event);
    if (title_state.language_list_open) return draw_language_select_screen(event);
    return draw_title_menu(event);
}

// The screens of the current mode; true when one consumed the event. With
// `modal` set, the prestige question holds the whole root, paint included.
bool dispatch_mode(int32_t event, bool& modal) {
    switch (game_mode) {
        case GameMode::battle:
            if (draw_hud(event)) return true;
            if (dispatch_overlays(event, game_state.ui.overlay_stack, true)) {
                // Read after the dispatch, because the call may just have closed the question.
                modal = overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_PRESTIGE_CONFIRM);
                return true;
            }
            return false;
        case GameMode::title:
            return dispatch_title(event);
        case GameMode::intro:
            if (draw_intro_slideshow(event)) return true;
            return dispatch_overlays(event, intro_overlay_stack, false);
        default:
            return false;
    }
}

float smoothstep(float g) { return g * g * (3.0f - 2.0f * g); }

void draw_transitions_and_margins() {
    for (const ScreenTransition& transition : screen_transitions) {
        // The distance from full black: t = 1 and t = -1 give alpha 0, t = 0 gives alpha 1, and t
        // = 0.5 gives 0.5. The cap keeps alpha from going below 0.
        float g = std::min(std::fabs(transition.t), 1.0f);
        fill_rect({0, 0, 0, 1.0f - smoothstep(g)}, 8.1f);
    }
    draw_view_margins(1.0000001f);
}

}  // namespace

bool overlay_stack_contains(const std::vector<OverlayId>& stack, OverlayId id) {
    return draw_flag_stack_contains(stack, id);
}

bool ui_root(int32_t event) {
    reset_current_sprite();
    save_draw_flags();
    // Set for the whole pass and undone by the restore at the end, so an early return added in
    // between would leak the flag to later drawing.
    draw_flags |= draw_flag_interface;
    bool modal = false;
    bool consumed = dispatch_mode(event, modal);
    if (!consumed && ui_test_screen) consumed = ui_test_screen(event);
    // The modal prestige question stops the root, but the fades and the bars
    // outside the virtual area are still painted: without them the window
    // would show whatever the scene drew beyond 960 x 540.
    if (event == ui_paint && (!consumed || modal)) draw_transitions_and_margins();
    restore_draw_flags();
    return consumed;
}

void draw_overlay_backdrop(const std::vector<OverlayId>& stack) {
    // The chain paints one dim at most, so stacked overlays do not darken the scene twice: a pause
    // menu over a card offer gives the pause menu's 0.85 and nothing more.
    auto has = [&](OverlayId id) { return overlay_stack_contains(stack, id); };
    if (has(OVERLAY_PAUSE_MENU) || has(OVERLAY_SETTINGS) || has(OVERLAY_QUIT_CONFIRM) ||
        has(OVERLAY_TRIAL_IN_PROGRESS)) {
        fill_rect({0, 0, 0, 0.85f}, 8.1f);
    } else if (has(OVERLAY_CONTROLS)) {
        fill_rect({0, 0, 0, 0.65f}, 8.6f);
    } else if (has(OVERLAY_CARD_OFFER)) {
        save_draw_flags();
        draw_flags |= draw_flag_no_depth_write;
        fill_rect({0, 0, 0, 0.65f}, 9.9f);
        restore_draw_flags();
    } else if (has(OVERLAY_TRIALS)) {
        fill_rect({0, 0, 0, 0.65f}, 11.1f);
    }
    reset_current_sprite();
}

void pop_overlay(void*) {
    // The selection is cleared even when the stack is empty. This works on the battle's stack, not
    // on intro_overlay_stack.
    game_state.ui.selected_building = SelectedBuilding::none;
    if (!game_state.ui.overlay_stack.empty()) game_state.ui.overlay_stack.pop_back();
}

void queue_screen_transition(float rate, void (*callback)()) { screen_transitions.push_back({rate, 1.0f, callback}); }

void update_screen_transitions(double dt) {
    // The index moves on only when nothing was erased, since an erase shifts the next transition
    // into the same place.
    for (size_t i = 0; i < screen_transitions.size();) {
        ScreenTransition& transition = screen_transitions[i];
        float t = transition.t;
        float t_new = t - float(transition.rate * dt);
        transition.t = t_new;
        // The callback may start a session but never adds a transition, so
        // the reference stays valid across it.
        if (t > 0 && t_new <= 0 && transition.callback) transition.callback();
        // Tested after the callback: a long frame can carry t from above 0 past -1 in one step,
        // and the callback must still run before the entry goes.
        if (t_new <= -1.0f)
            screen_transitions.erase(screen_transitions.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void update_intro_timer(double dt) {
    const auto& slides = game_content.intro_slides;
    intro_state.slide_timer -= dt;
    const bool has_next = intro_state.slide_index + 1 < int32_t(slides.size());
    if (has_next && intro_state.slide_timer < 0) {
        ++intro_state.slide_index;
        // The new slide gets its full time, and the overshoot of the old one is dropped. One
        // update moves on by one slide at most.
        intro_state.slide_timer = slides[size_t(intro_state.slide_index)].seconds;
    }
    // Worked out again after the possible advance. The fade takes one second to reach black, so it
    // is queued when less than a second is left. With no slides at all this is true at once and
    // the first update ends the intro.
    const bool on_last = intro_state.slide_index + 1 >= int32_t(slides.size());
    if (on_last && !intro_state.finish_queued && intro_state.slide_timer < 1) finish_intro_slideshow();
}

void advance_intro() {
    const auto& slides = game_content.intro_slides;
    if (intro_state.slide_index + 1 < int32_t(slides.size())) {
        ++intro_state.slide_index;
        intro_state.slide_timer = slides[size_t(intro_state.slide_index)].seconds;
    } else if (!intro_state.finish_queued) {
        finish_intro_slideshow();
    }
}

void finish_intro_slideshow() {
    if (intro_state.finish_queued) return;
    queue_screen_transition(1.0f, start_new_game_after_intro);
    intro_state.finish_queued = true;
}

void begin_new_save() {
    music_handle = stop_sound_instance(music_handle);
    current_music_list = music_list_none;
    game_mode = GameMode::intro;
    intro_overlay_stack.clear();
    const auto& slides = game_content.intro_slides;
    // Kept here because start_new_game_after_intro takes the slot from the intro state, not from
    // the title.
    intro_state.new_game_slot = int32_t(title_state.selected_slot);
    intro_state.slide_index = 0;
    intro_state.slide_timer = slides.empty() ? 0.0 : slides[0].seconds;
    intro_state.intro_volume = 1.0f;
    intro_state.finish_queued = false;
    // Set before the sound starts, so it does not begin at a volume left by an earlier intro's
    // slider.
    set_group_volume(sound_group_intro, intro_state.intro_volume);
    // The old instance is stopped while its handle is still known; the next line overwrites it.
    stop_sound_instance(int32_t(intro_state.intro_sound));
    intro_state.intro_sound = uint32_t(play_sound_instance(sound_id_of("music", 10), false, sound_group_intro, 1.0, 0.0));
}

void start_slot_session() { session_actions.start_normal_session(int32_t(title_state.selected_slot), false); }

void start_new_game_after_intro() {
    stop_sound_group(sound_group_intro);
    session_actions.start_normal_session(intro_state.new_game_slot, true);
}
