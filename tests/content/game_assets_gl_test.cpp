// Start-up asset loading in a normal run, on a real GL context (Mesa under
// Xvfb): the atlas becomes texture 0 and the fonts load; a broken map, atlas
// image or glyph table stops the program with its own code after one message,
// also when the start-up decoded the files early on workers, and when the
// atlas went into its texture on the renderer's side context.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "content/game_assets.h"
#include "content/game_content.h"
#include "generated_archive.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/x_threads.h"
#include "render/fonts.h"
#include "render/renderer.h"
#include "render/side_context.h"
#include "render/sprite_atlas.h"
#include "render/sprite_batch.h"
#include "render/texture_store.h"

namespace {

bool start_renderer(const std::string& pak) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    main_window = SDL_CreateWindow("assets test", 0, 0, 320, 180, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!main_window) return false;
    window_width = 320;
    window_height = 180;
    window_aspect = 320.0f / 180.0f;
    close_asset_paks();
    if (!open_asset_pak(pak) || !init_graphics()) return false;
    asset_source_mode = asset_source_archive;
    load_graphics_assets();
    headless_mode = false;
    return true;
}

// What the start-up decodes ahead on workers while the window and the
// renderer come up: the atlas image and the terrain maps, which
// load_game_assets then takes from there.
void start_early_decoding() {
    start_atlas_image_decode("atlas");
    start_terrain_map_parse();
}

// The child of a death test: a box under Xvfb would wait for a click, so
// messages go to stderr; a second message ends the child with 99, which no
// case expects.
// The three ways the atlas can load: decoded in the load; decoded ahead on
// workers with the maps; decoded ahead and put into its texture on the side
// context, as the game's start-up does.
enum Ways { direct = 1, early = 2, side = 4, any = 7 };

void load_windowed_and_stop(const std::string& pak, Ways way) {
    set_message_sink([count = 0](const std::string&, const std::string& text) mutable {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        if (++count > 1) _exit(99);
    });
    if (way == side) enable_x_threads();
    const bool started = start_renderer(pak);
    if (started && way != direct) start_early_decoding();
    if (started && way == side) start_atlas_texture_upload();
    erase_file(pak);  // the child's own copy; the archive stays open
    if (!started) _exit(98);
    load_game_assets();
    _exit(0);
}


// Texture 0 holds the atlas, and the fonts draw from it.
void expect_atlas_texture_and_fonts() {
    const SpriteAtlas& atlas = game_content.sprite_atlas;
    EXPECT_EQ(game_content.atlas_texture_id, 0);
    EXPECT_TRUE(atlas.pixels.empty());  // released after the upload
    ASSERT_NE(texture_for_id(0), 0u);
    EXPECT_EQ(texture_store.sizes[0], std::make_pair(atlas.width, atlas.height));
    // The uploaded texture holds the atlas: "white" is white where white_texel points.
    std::vector<uint8_t> pixels(size_t(atlas.width) * atlas.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture_for_id(0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t x = size_t(white_texel.u * float(atlas.width)), y = size_t(white_texel.v * float(atlas.height));
    EXPECT_EQ(pixels[(y * atlas.width + x) * 4 + 0], 255);
    EXPECT_EQ(pixels[(y * atlas.width + x) * 4 + 3], 255);

    ASSERT_EQ(font_faces.size(), 4u);
    EXPECT_EQ(font_faces[0].texture_id, 0);
    EXPECT_EQ(font_faces[0].uv.u, atlas.sprite_animations.at("msdfatlas-regular").frames[0].uv.u);
    for (int32_t slot = 0; slot < font_slot_count; ++slot) EXPECT_TRUE(font_slots[size_t(slot)].contains('A')) << slot;
    EXPECT_TRUE(font_slots[font_slot_bold].contains(0x416));  // Cyrillic from the fallback face
    EXPECT_EQ(game_content.terrain_maps.size(), 3u);
}

}  // namespace

TEST(GameAssetsGl, NormalRunUploadsTheAtlasAsTextureZeroAndLoadsTheFonts) {
    set_message_sink([](const std::string&, const std::string& text) { ADD_FAILURE() << text; });
    ASSERT_TRUE(start_renderer(generated_pak)) << SDL_GetError();
    load_game_assets();
    expect_atlas_texture_and_fonts();
    set_message_sink({});
}

TEST(GameAssetsGl, StartUpPutsTheEarlyDecodedAtlasIntoItsTextureOnTheSideContext) {
    set_message_sink([](const std::string&, const std::string& text) { ADD_FAILURE() << text; });
    enable_x_threads();
    ASSERT_TRUE(start_renderer(generated_pak)) << SDL_GetError();
    ASSERT_TRUE(side_context_running());
    start_early_decoding();
    start_atlas_texture_upload();
    load_game_assets();
    expect_atlas_texture_and_fonts();
    set_message_sink({});
}

TEST(GameAssetsGl, BrokenFileStopsWithItsOwnCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<PakFile> original = generated_pak_files();
    ASSERT_FALSE(original.empty());
    auto without = [](const char* name) {
        return [name](std::vector<PakFile>& f) { std::erase_if(f, [&](const PakFile& p) { return p.name == name; }); };
    };
    auto replaced = [](const char* name, std::string bytes) {
        return [name, bytes](std::vector<PakFile>& f) {
            for (PakFile& p : f)
                if (p.name == name) p.bytes = bytes;
        };
    };
    // A valid PNG smaller than the atlas description says.
    std::string small_png;
    const uint8_t rgba[2 * 2 * 4] = {};
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append((char*)data, size_t(size)); },
                           &small_png, 2, 2, 4, rgba, 2 * 4);
    auto both = [](auto first, auto second) {
        return [first, second](std::vector<PakFile>& f) {
            first(f);
            second(f);
        };
    };
    // The headless test covers the maps' direct path; the side context
    // changes nothing for them.
    struct Case {
        const char* what;
        std::function<void(std::vector<PakFile>&)> change;
        const char* code;
        Ways ways;
    };
    const Case cases[] = {
        {"tileset missing", without("maps/om-terrain-frostlands.tsj"), "Error 76804W00 Loading game assets.", early},
        {"tileset corrupt, and a map missing after it",
         both(replaced("maps/om-terrain-springlands.tsj", "{\"tilewidth\": 4"), without("maps/om-terrain-wastelands.json")),
         "Error 76804W01 Loading game assets.", early},
        {"map corrupt", replaced("maps/om-terrain-springlands.json", "{\"width\": 3"),
         "Error 7680433H Loading game assets.", early},
        {"tile image missing (the worker reads it from the archive)", without("maps/om-terrain-wastelands.png"),
         "Error 7680433H Loading game assets.", early},
        {"atlas image missing", without("atlas-cache.png"), "32N4A", any},
        {"atlas image of another size", replaced("atlas-cache.png", small_png), "32N4A", any},
        {"glyph table missing", without("msdfatlas-bold.csv"), "Error 6354HH1 loading font data.", direct},
        {"glyph table without glyphs", replaced("msdfatlas-italic.csv", "cp,advance,l,b,r,t,al,ab,ar,at\n"),
         "Error 6354HH2 loading font data.", direct},
    };
    const std::string pak = testing::TempDir() + "qm-assets-gl-" + std::to_string(getpid()) + ".pak";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PakFile> files = original;
        c.change(files);
        ASSERT_TRUE(write_whole_file(pak, build_pak_image(files)));
        for (Ways way : {direct, early, side}) {
            if (c.ways & way) {
                EXPECT_EXIT(load_windowed_and_stop(pak, way), testing::ExitedWithCode(1),
                            std::string("box: [^\n]*fix it: ") + c.code + "\n")
                    << (way == direct ? "decoded in the load" : way == early ? "decoded early" : "side context");
            }
        }
    }
    erase_file(pak);
}
