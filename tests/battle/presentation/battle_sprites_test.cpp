// The names the battle looks up, against the atlas the generator packed.
#include <gtest/gtest.h>

#include <set>

#include "battle/presentation/battle_sprites.h"
#include "content/game_content.h"
#include "platform/asset_pak.h"
#include "render/sprite_atlas.h"

namespace {

// Opaque pixels of one frame.
size_t opaque_pixels(const SpriteAtlas& atlas, const SpriteFrame& frame) {
    // The uv values are fractions of the atlas size. Adding 0.5 before the cast rounds to the
    // nearest pixel, so a product of 127.9999 gives 128 and not 127.
    const size_t x0 = size_t(frame.uv.u * float(atlas.width) + 0.5f), y0 = size_t(frame.uv.v * float(atlas.height) + 0.5f);
    const size_t w = size_t(frame.uv.w * float(atlas.width) + 0.5f), h = size_t(frame.uv.h * float(atlas.height) + 0.5f);
    size_t count = 0;
    // The atlas bounds stop a frame at the edge from reading past the pixels. Offset 3 is the
    // alpha byte of a four-byte pixel, and alpha up to 128 does not count as opaque.
    for (size_t y = y0; y < y0 + h && y < atlas.height; ++y)
        for (size_t x = x0; x < x0 + w && x < atlas.width; ++x) count += atlas.pixels[(y * atlas.width + x) * 4 + 3] > 128;
    return count;
}

TEST(BattleSprites, EveryNameTheBattleLooksUpIsInTheGeneratedAtlas) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    SpriteAtlas atlas;
    ASSERT_TRUE(load_atlas_cache("atlas", atlas, true));
    init_content_tables();
    // Collected while the content tables are filled. The strings are copies, so they outlast the
    // table reset that follows.
    const std::vector<std::string> names = battle_sprite_names();
    init_definition_tables();
    close_asset_paks();

    // The set drops names listed twice, so the count below is of different sprites.
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_GT(unique.size(), 250u);  // the poses of every unit key are part of it
    for (const char* name : {"unit-archer_skin3-walk", "unit-wizard_skin2-death", "hp-bar-enemy-full",
                             "banner-defeat-action", "boss-golem-attack-down", "building-den-inactive", "drop-diamond"})
        EXPECT_TRUE(unique.count(name)) << name;
    for (const std::string& name : unique) {
        // A lookup with find lets the test report the missing name, where at would throw.
        auto found = atlas.sprite_animations.find(name);
        ASSERT_NE(found, atlas.sprite_animations.end()) << name;
        const SpriteAnimation& animation = found->second;
        ASSERT_FALSE(animation.frames.empty()) << name;
        if (name.ends_with("-walk")) {
            EXPECT_GT(animation.frames.size(), 1u) << name;
        }
        // Checked frame by frame, so one blank frame fails even if the rest of the effect is
        // visible.
        if (name.rfind("vfx-", 0) == 0) {
            for (const SpriteFrame& frame : animation.frames) EXPECT_GT(opaque_pixels(atlas, frame), 10u) << name;
        }
    }
    // The snake draws each piece 80 px shorter than its sprite, so they overlap.
    EXPECT_GT(atlas.sprite_animations.at("boss-snake-head").width, 80u);
    EXPECT_GT(atlas.sprite_animations.at("boss-snake-segment-a").height, 80u);
    EXPECT_GT(atlas.sprite_animations.at("boss-snake-segment-b").height, 80u);
}

}  // namespace
