// An SDL key event as the window receives it, for tests that feed the
// window's event handling.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

inline SDL_Event sdl_key_event(uint32_t type, SDL_Keycode key, SDL_Scancode scan, uint16_t mod = 0,
                               uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
