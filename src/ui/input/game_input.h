// The game's reactions to keys and mouse buttons: the interface's own keys
// (Escape, the intro's skips, the typed level number), key-binding capture,
// and the bound input actions in battle (shots, spells, views, card draw).
// The platform finds the binding of each input and hands it here through the
// callbacks install_game_input sets.
#pragma once
#include <cstdint>

// Wires the platform's input and window callbacks to the handlers below and the interface.
void install_game_input();

// Either Alt key is down (both arrive as key code 18); let go when the window
// loses focus. Read while drawing, so held-key tooltips follow the game's own
// key events.
extern bool alt_key_held;

void game_key_event(uint8_t code, bool pressed, int32_t action, int32_t slot);
void game_mouse_button_event(int32_t button, bool pressed, int32_t action, int32_t slot);
// Focus lost: the fire bits, Shift and Alt are let go (the secondary-shot bits stay).
void release_held_game_input();

void handle_action(bool pressed, int32_t action, int32_t slot);
void dispatch_shot_action(uint32_t bits);
void escape_pressed();
