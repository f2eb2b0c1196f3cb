// SDL keys -> the Windows virtual-key codes the game's bindings and the
// "bind_" lines of Settings.txt use (Space 32, "Q" 81, numpad 0-9 = 96-105,
// F1 = 112, both Shifts 16, Ctrl 17, Alt 18).
#pragma once
#include <cstdint>

// 0 when the key has no code the game knows.
uint8_t virtual_key_from_sdl(int32_t sdl_keycode, int32_t sdl_scancode);

enum : uint8_t {
    VK_LBUTTON = 1, VK_RBUTTON = 2, VK_MBUTTON = 4, VK_XBUTTON1 = 5, VK_XBUTTON2 = 6,
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_DOWN = 40, VK_F1 = 112, VK_F10 = 121,
};
