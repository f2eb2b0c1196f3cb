// The save-slot screen of the title: the three slots side by side, each with
// its level, rebirth count and mod line; "new-save" on an empty slot starts
// the intro of a new game there, "play" continues a used slot, and "delete"
// asks before it removes the slot's files. A slot whose newest save a newer
// version wrote says so and offers only "delete"; one whose saves the system
// will not let the game read says why and offers nothing. The screen never
// reads the files itself: it shows the summaries of the last refresh.
#pragma once
#include <cstdint>
#include <string>

#include "render/draw_types.h"

// True only for the back item; what the slots' items do is not reported.
bool draw_save_slot_screen(int32_t event);
// One slot's panel and items centred on `centre`.
void draw_save_slot(int32_t event, uint64_t slot, Vec3 centre);
bool draw_delete_save_confirmation(int32_t event);
// Whether the last refresh found a usable save in the slot.
bool slot_has_save(uint64_t slot);
// Whether the last refresh found the slot's newest save written by a newer version.
bool slot_is_from_newer_version(uint64_t slot);
// Why the last refresh could not read the slot's saves ("<path>: <reason>"),
// or empty.
std::string slot_unreadable_problem(uint64_t slot);
