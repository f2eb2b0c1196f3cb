// The asset generator: makes every file the game reads and packs them into
// "gamedata.pak". Each asset family has its own gen_<family>.cpp with one entry
// function, registered in the generator list in main.cpp. Generators must be
// deterministic: no clocks, no unseeded randomness, no dependence on folder
// enumeration order (list_directory sorts).
#pragma once
#include <string>
#include <vector>

#include "platform/asset_pak.h"

// One animation for the sprite atlas: every frame an RGBA8 image of the same
// size, rows top to bottom.
struct AtlasPicture {
    std::string name;
    uint32_t width = 0, height = 0;
    uint32_t frame_ms = 100;  // duration of each frame
    // The atlas gives the animation this many times its pixel size, for a
    // backdrop that is drawn large but needs no fine detail.
    uint32_t logical_scale = 1;
    std::vector<std::vector<uint8_t>> frames;
};

struct AssetGenContext {
    std::string assets_dir;      // the hand-written inputs ("assets/" of the source tree)
    // Debian's Chart.js build (package libjs-chart.js), inlined by the report pages.
    std::string chart_library_path = "/usr/share/javascript/chart.js/chart.min.js";
    std::vector<PakFile> files;  // everything generated so far, by archive name
    // Pictures generators hand to the atlas generator, which runs after them.
    std::vector<AtlasPicture> atlas_pictures;
    // Where the atlas generator writes its contact sheets; empty: none.
    std::string contact_sheet_dir;
};

// Adds one archive entry. A name that is empty, too long, holds a zero byte or
// was already added stops the generator with a message (returns false).
bool add_file(AssetGenContext& ctx, std::string name, std::string bytes);
// Path of a hand-written input under the assets folder.
std::string asset_input_path(const AssetGenContext& ctx, const std::string& relative);
// PNG file bytes of an RGBA8 image (rows top to bottom); empty on failure.
std::string encode_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

// One function per asset family; each returns false after printing why.
bool gen_languages(AssetGenContext& ctx);
bool gen_cursor(AssetGenContext& ctx);
bool gen_fonts(AssetGenContext& ctx);  // glyph tables; the faces go to atlas_pictures
bool gen_terrain(AssetGenContext& ctx);  // tilesets, tile images and maps; the images go to atlas_pictures
bool gen_upgrade_buttons(AssetGenContext& ctx);  // upgrade button frames and the mute badge; to atlas_pictures
bool gen_widgets(AssetGenContext& ctx);  // the interface widgets' states; to atlas_pictures
bool gen_menus(AssetGenContext& ctx);  // menu frame, logo and icons, the intro's layers; to atlas_pictures
bool gen_hud(AssetGenContext& ctx);  // the battle HUD's vendors, portraits, portal, frame and icons
bool gen_card_faces(AssetGenContext& ctx);  // card frames, card icons, chieftain face layers; to atlas_pictures
// The prestige tree's backdrop and link strips, the leave-trial icon; to atlas_pictures
bool gen_prestige_trial_art(AssetGenContext& ctx);
bool gen_atlas(AssetGenContext& ctx);  // packs atlas_pictures, the sprite list and "white"
bool gen_shaders(AssetGenContext& ctx);
bool gen_sounds(AssetGenContext& ctx);  // every file of the sound bank
bool gen_chartjs(AssetGenContext& ctx);  // "chart.min.js" for the report pages
bool gen_report_pages(AssetGenContext& ctx);  // "analysis_report.html", "multi_run_report.html"
