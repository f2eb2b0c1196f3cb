/*
 * Feeds raw key codes and mouse buttons to the input handlers and checks what they do to the
 * global game state, overlay stack and title state. Each test picks a starting screen, sends
 * presses and releases in order, then reads the globals back. Key codes are plain numbers: 27 is
 * Escape, 13 Enter, 8 Backspace and 32 Space. Since the state is shared by the whole process, the
 * fixture sets it up before each test and resets it afterwards.
 */
#include "ui/input/game_input.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "progression/feature_states.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace {

class GameInput : public testing::Test {
protected:
    void SetUp() override {
        game_state = GameState{};
        game_mode = GameMode::battle;
        // Run for every test, so one that empties the bindings does not affect the next.
        set_default_key_bindings();
        install_game_input();
    }
    void TearDown() override {
        game_state = GameState{};
        game_mode = GameMode::title;
        // Needed because the title test ends with the language list still open.
        title_state = TitleState{};
        input_callbacks = InputCallbacks{};
    }
};

}  // namespace

TEST_F(GameInput, FireBitsPerSlotAndHeldKeys) {
    game_state.ui.hud_view = hud_view_first_vendor;  // a vendor view
    // The left button holds bit 1 and Space holds bit 2, so both together give 1 + 2 = 3.
    // Releasing Space takes away only its own bit and leaves 1.
    handle_mouse_button_event(mouse_button_left, true);
    handle_key_event(32, true);
    EXPECT_EQ(game_state.fire_held, 3u);
    EXPECT_EQ(game_state.fire_pressed, 3u);
    handle_key_event(32, false);
    EXPECT_EQ(game_state.fire_held, 1u);  // the left button still fires
    handle_mouse_button_event(mouse_button_right, true);
    EXPECT_EQ(game_state.secondary_shot_held, 1u);
    clear_held_input();
    EXPECT_EQ(game_state.fire_held, 0u);
    EXPECT_EQ(game_state.secondary_shot_held, 1u);  // kept over a focus loss
    EXPECT_FALSE(left_button_down);
}

TEST_F(GameInput, EscapeClosesTheTopOverlayOrOpensThePauseMenu) {
    struct Case {
        std::vector<OverlayId> before, after;
        // Only the row that closes the trials overlay clears the selection; opening or closing the
        // pause menu leaves it alone.
        SelectedBuilding building_after;  // the barracks before
    };
    using enum SelectedBuilding;
    // Escape acts on the last entry of the stack. It removes a pause menu, trials or prestige
    // question, does nothing under a card preview, and otherwise puts the pause menu on top, even
    // over an open temple or card offer.
    const Case cases[] = {
        {{}, {OVERLAY_PAUSE_MENU}, barracks},
        {{OVERLAY_CARD_OFFER}, {OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU}, barracks},
        {{OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU}, {OVERLAY_CARD_OFFER}, barracks},
        {{OVERLAY_TRIALS}, {}, none},
        {{OVERLAY_PAUSE_MENU, OVERLAY_CARD_PREVIEW}, {OVERLAY_PAUSE_MENU, OVERLAY_CARD_PREVIEW}, barracks},
        {{OVERLAY_TEMPLE}, {OVERLAY_TEMPLE, OVERLAY_PAUSE_MENU}, barracks},
        {{OVERLAY_PAUSE_MENU, OVERLAY_PRESTIGE_CONFIRM}, {OVERLAY_PAUSE_MENU}, barracks},
    };
    for (const Case& c : cases) {
        // Stack and selection are both set again for each row, so no row depends on the one
        // before.
        game_state.ui.overlay_stack = c.before;
        game_state.ui.selected_building = SelectedBuilding::barracks;
        handle_key_event(27, true);
        handle_key_event(27, false);
        EXPECT_EQ(game_state.ui.overlay_stack, c.after) << "from a stack of " << c.before.size();
        EXPECT_EQ(game_state.ui.selected_building, c.building_after);
    }
}

TEST_F(GameInput, EscapeInTheTitleClosesTheFirstOpenSubScreen) {
    game_mode = GameMode::title;
    title_state.save_slots_open = true;
    title_state.delete_confirm_open = true;
    title_state.transition_running = true;
    handle_key_event(27, true);  // fading out: nothing closes
    EXPECT_TRUE(title_state.delete_confirm_open);
    title_state.transition_running = false;
    // One press closes one screen: the delete question goes first and the slots behind it stay
    // until the next press. No release is needed between these presses.
    handle_key_event(27, true);
    EXPECT_FALSE(title_state.delete_confirm_open);
    EXPECT_TRUE(title_state.save_slots_open);
    handle_key_event(27, true);
    EXPECT_FALSE(title_state.save_slots_open);
    title_state.language_list_open = true;  // the language list has no Escape
    handle_key_event(27, true);
    EXPECT_TRUE(title_state.language_list_open);
}

TEST_F(GameInput, TypedLevelNumber) {
    game_state.max_level = 20;
    game_state.ui.level_entry_active = true;
    for (uint8_t key : {uint8_t('1'), uint8_t(98) /* numpad 2 */}) handle_key_event(key, true);
    EXPECT_EQ(game_state.ui.level_entry_text, "12");
    handle_key_event(13, true);
    EXPECT_EQ(game_state.current_level, 12);
    EXPECT_FALSE(game_state.ui.level_entry_active);
    EXPECT_EQ(game_state.ui.level_entry_text, "");

    game_state.ui.level_entry_active = true;
    // Level 0 is refused: Enter leaves the entry open with its text, whereas 12, within the
    // maximum of 20, was accepted and closed it. The Backspaces below rely on the entry still
    // being open.
    handle_key_event('0', true);
    handle_key_event(13, true);
    EXPECT_TRUE(game_state.ui.level_entry_active);
    EXPECT_EQ(game_state.ui.level_entry_text, "0");
    handle_key_event(8, true);
    handle_key_event(8, true);  // on an empty text: nothing
    EXPECT_EQ(game_state.ui.level_entry_text, "");
    // A digit while typing does not reach its binding (key 2 opens vendor 1).
    game_state.ui.hud_view = hud_view_cards;
    handle_key_event('2', true);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
}

TEST_F(GameInput, RightReleaseCancelsAPendingSpellEvenWhenUnbound) {
    // With no bindings left, the cancel cannot come from a bound action.
    key_bindings.clear();
    game_state.pending_spell_slot = spell_slot_blizzard;
    handle_mouse_button_event(mouse_button_right, true);
    handle_mouse_button_event(mouse_button_right, false);
    EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
}

TEST_F(GameInput, VendorKeysNeedTheirUnlockAttribute) {
    handle_key_event('2', true);  // vendor_1: always open
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
    handle_key_event('3', true);  // vendor_2 needs "alchemist"
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
    // A nonzero value is enough to unlock the vendor; the same key was ignored just before.
    game_state.player_attributes[attribute_alchemist].value = 1;
    handle_key_event('3', true);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_of_vendor(vendor_alchemist));
    EXPECT_EQ(game_state.ui.feature_states[feature_of_vendor(vendor_alchemist)], feature_state_seen);
    EXPECT_EQ(game_state.ui.feature_states[feature_of_vendor(vendor_acolyte)], feature_state_locked);
    game_state.player_attributes[attribute_portal].value = 1;
    handle_key_event('1', true);  // portal toggles the cards view
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
    // The view being left is remembered here, which is how the second press of the key finds its
    // way back to the alchemist.
    EXPECT_EQ(game_state.ui.previous_hud_view, hud_view_of_vendor(vendor_alchemist));
    handle_key_event('1', true);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_of_vendor(vendor_alchemist));
}
