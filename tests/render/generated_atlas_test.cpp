// The atlas and glyph tables the asset generator packed into gamedata.pak.
#include <gtest/gtest.h>

#include "platform/asset_pak.h"
#include "render/fonts.h"
#include "render/sprite_atlas.h"

TEST(GeneratedAtlas, LoadsWithFacesSpritesAndGlyphs) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    SpriteAtlas atlas;
    ASSERT_TRUE(load_atlas_cache("atlas", atlas, true));  // fails when the PNG size differs from the description
    EXPECT_EQ(atlas.pixels.size(), size_t(atlas.width) * atlas.height * 4);
    for (const char* name : {"white", "msdfatlas-regular", "msdfatlas-bold", "msdfatlas-italic", "msdfatlas-fallback",
                             "panel", "spark"})
        EXPECT_TRUE(atlas.sprite_animations.count(name)) << name;
    EXPECT_GT(atlas.sprite_animations.at("spark").frames.size(), 1u);
    // "white" is opaque white at its first frame's centre.
    const SpriteFrame& w = atlas.sprite_animations.at("white").frames.at(0);
    size_t x = size_t((w.uv.u + w.uv.w / 2) * atlas.width), y = size_t((w.uv.v + w.uv.h / 2) * atlas.height);
    const uint8_t* p = &atlas.pixels[(y * atlas.width + x) * 4];
    EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 4 * 255);

    load_game_fonts(atlas.sprite_animations, 1);
    ASSERT_EQ(font_faces.size(), 4u);
    for (size_t slot = 0; slot < font_slots.size(); ++slot) {
        EXPECT_TRUE(font_slots[slot].count('A'));
        EXPECT_TRUE(font_slots[slot].count(0x416)) << "Cyrillic through the fallback";
        EXPECT_TRUE(font_slots[slot].count(0x3A9)) << "Greek through the fallback";
        EXPECT_GT(font_default_advance[slot], 0.1);
        EXPECT_LT(font_default_advance[slot], 0.4);
    }
    EXPECT_EQ(font_slots[font_slot_regular].at('A').face_index, 0);
    EXPECT_EQ(font_slots[font_slot_bold].at('A').face_index, 1);
    EXPECT_EQ(font_slots[font_slot_regular].at(0x416).face_index, 3);
    TextExtent e = measure_plain_text("Hg", 20, font_slot_regular);
    EXPECT_GT(e.top, 10);     // cap height above the baseline
    EXPECT_LT(e.bottom, -2);  // the descender below it
    const GlyphMap& regular = font_slots[font_slot_regular];
    EXPECT_NEAR(e.advance_width, 20 * (regular.at('H').advance + regular.at('g').advance), 1e-3);
    font_faces.clear();
    for (auto& s : font_slots) s.clear();
    font_default_advance = {0.25, 0.25, 0.25};
    close_asset_paks();
}

// Window and tooltip art is opaque inside its frame (only the window's cut
// corners are clear), so a window or a tooltip hides what lies behind it.
TEST(GeneratedAtlas, WindowAndTooltipArtIsOpaque) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    SpriteAtlas atlas;
    ASSERT_TRUE(load_atlas_cache("atlas", atlas, true));
    for (const char* name : {"ui-tooltip", "ui-9slicer-window"}) {
        ASSERT_TRUE(atlas.sprite_animations.count(name)) << name;
        const SpriteFrame& f = atlas.sprite_animations.at(name).frames.at(0);
        const size_t x0 = size_t(f.uv.u * float(atlas.width) + 0.5f), y0 = size_t(f.uv.v * float(atlas.height) + 0.5f);
        const size_t w = size_t(f.uv.w * float(atlas.width) + 0.5f), h = size_t(f.uv.h * float(atlas.height) + 0.5f);
        size_t clear = 0;
        for (size_t y = y0 + 1; y + 1 < y0 + h; ++y)
            for (size_t x = x0 + 1; x + 1 < x0 + w; ++x)
                if (atlas.pixels[(y * atlas.width + x) * 4 + 3] != 255) ++clear;
        EXPECT_EQ(clear, 0u) << name;
    }
    close_asset_paks();
}
