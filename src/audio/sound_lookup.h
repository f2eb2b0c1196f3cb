// Sound ids by sound-bank entry name, for tables built in code that copy ids
// ("throw_whoosh", variant 1 is the second file of that entry).
#pragma once
#include <cstdint>
#include <string_view>

// The id stored in the sound-id table (sound_tables) for one file of a named
// entry; 0 (no sound) while the bank is not loaded, as in a headless run, and
// for an unknown entry or variant.
int32_t sound_id_of(std::string_view entry, int32_t variant);
