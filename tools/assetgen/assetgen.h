// The asset generator: makes every file the game reads and packs them into
// "gamedata.pak". Each asset family has its own gen_<family>.cpp with one entry
// function, registered in the generator list in main.cpp. Generators must be
// deterministic: no clocks, no unseeded randomness, no dependence on folder
// enumeration order (list_directory sorts).
#pragma once
#include <string>
#include <vector>

#include "platform/asset_pak.h"

struct AssetGenContext {
    std::string assets_dir;      // the hand-written inputs ("assets/" of the source tree)
    std::vector<PakFile> files;  // everything generated so far, by archive name
};

// Adds one archive entry. A name that is empty, too long, holds a zero byte or
// was already added stops the generator with a message (returns false).
bool add_file(AssetGenContext& ctx, std::string name, std::string bytes);
// Path of a hand-written input under the assets folder.
std::string asset_input_path(const AssetGenContext& ctx, const std::string& relative);

// One function per asset family; each returns false after printing why.
bool gen_languages(AssetGenContext& ctx);
bool gen_cursor(AssetGenContext& ctx);
