// The game's input fed by the window's key events: a held key presses once
// and its release always arrives, and a system key casts nothing.
#include "ui/input/game_input.h"

#include <gtest/gtest.h>

#include "sdl_key_event.h"
#include "platform/input.h"
#include "platform/window.h"
#include "state/game_state.h"

TEST(GameInputFromTheWindow, HeldKeysPressOnceAndReleasesAlwaysArrive) {
    game_state = GameState{};
    game_mode = GameMode::battle;
    game_state.ui.hud_view = hud_view_first_vendor;
    set_default_key_bindings();
    install_game_input();
    handle_window_event(sdl_key_event(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
    game_state.fire_pressed = 0;
    handle_window_event(sdl_key_event(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 1));  // auto-repeat
    EXPECT_EQ(game_state.fire_pressed, 0u);
    EXPECT_EQ(game_state.fire_held, 2u);
    // Released while Alt is down: the release still reaches the game.
    handle_window_event(sdl_key_event(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT));
    EXPECT_EQ(game_state.fire_held, 0u);
    // Alt+Q is a system key: no spell press.
    game_state.ui.hud_view = hud_view_first_vendor;
    handle_window_event(sdl_key_event(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LALT));
    EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
    game_state = GameState{};
    game_mode = GameMode::title;
    input_callbacks = InputCallbacks{};
    window_callbacks = WindowCallbacks{};
}
