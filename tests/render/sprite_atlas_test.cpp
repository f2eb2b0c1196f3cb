/*
 * Checks the text description of a cached sprite atlas and the loading of the image that belongs
 * to it. The parsing cases work on strings in memory: a complete description, malformed ones, the
 * length-prefixed strings inside it, and a round trip through the writer. The loading cases put a
 * description and a PNG under one base path and check when the pair is accepted. They depend on
 * the global asset source mode, which the fixture switches to loose files before a case and back
 * to the archive after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "render/sprite_atlas.h"

namespace {

// Collects the sections that no case inspects into locals dropped on return, so for those sections
// only their well-formedness is tested.
bool parse(const std::string& text, SpriteAnimationLibrary& lib, uint32_t& w, uint32_t& h) {
    std::vector<AtlasCacheGroup> g;
    std::vector<AtlasCacheLink> l;
    std::vector<int64_t> v;
    return parse_atlas_cache_meta(text, w, h, lib, g, l, v);
}

bool parses(const std::string& text) {
    SpriteAnimationLibrary lib;
    uint32_t w, h;
    return parse(text, lib, w, h);
}

// A name is preceded by its byte count: hero follows 4, and the second animation has count 0 and
// then a blank line. A frame line holds nine numbers, with uv.w third, trim_y seventh and height
// ninth, so hero's first frame gives 0.25, 2 and 20. Three more counted sections follow the
// animations.
const std::string good =
    "ASSET_ATLAS_CACHE\nanything\n64 32\n2\n"
    "4\nhero\n400 7 16 24\n2\n0 0 0.25 0.5 200 1 2 14 20\n0.25 0 0.25 0.5 200 0 0 16 24\n"
    "0\n\n0 0 1 1\n0\n"
    "1\n1\ng\n5\nlabel\n-5\n3\n2\n1\na\n1\nb\n"
    "1\n1\nx\n9\n1\ny\n4 5\n"
    "2\n-9000000000\n12\ntrailing text is ignored";

}  // namespace

TEST(AtlasCacheMeta, ParsesEverySectionAndCrLfLikeLf) {
    for (bool crlf : {false, true}) {
        std::string text = good;
        if (crlf) {
            std::string t;
            // Only line ends change. None of the counted names in this text contains a line break,
            // so the byte counts in front of them stay right.
            for (char c : text) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = t;
        }
        SpriteAnimationLibrary lib;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(parse(text, lib, w, h)) << crlf;
        EXPECT_EQ(w, 64u);
        EXPECT_EQ(h, 32u);
        ASSERT_EQ(lib.size(), 2u);
        const SpriteAnimation& hero = lib.at("hero");
        EXPECT_EQ(hero.loop_length, 400u);
        EXPECT_EQ(hero.second_word, 7u);
        EXPECT_EQ(hero.width, 16u);
        ASSERT_EQ(hero.frames.size(), 2u);
        EXPECT_FLOAT_EQ(hero.frames[0].uv.w, 0.25f);
        EXPECT_EQ(hero.frames[0].trim_y, 2u);
        EXPECT_EQ(hero.frames[0].height, 20u);
        EXPECT_TRUE(lib.count(""));  // a name of length 0
    }
}

TEST(AtlasCacheMeta, MalformedDescriptionsFail) {
    struct Case {
        const char* what;
        std::string text;
    };
    // With count 1, the string ab leaves b where the line end has to be; with count 5, only two
    // bytes remain before the text ends.
    std::vector<Case> cases = {
        {"signature with a trailing space", "ASSET_ATLAS_CACHE \nx\n1 1\n0\n0\n0\n0\n"},
        {"frame line with eight numbers", "ASSET_ATLAS_CACHE\nx\n1 1\n1\n1\na\n0 0 1 1\n1\n0 0 1 1 5 0 0 1\n0\n0\n0\n"},
        {"fourth count missing", "ASSET_ATLAS_CACHE\nx\n1 1\n0\n0\n0\n"},
        {"size line with one number", "ASSET_ATLAS_CACHE\nx\n1\n0\n0\n0\n0\n"},
        {"counted string not followed by a line end", "ASSET_ATLAS_CACHE\nx\n1 1\n1\n1\nab\n0 0 1 1\n0\n0\n0\n0\n"},
        {"counted string cut by the end", "ASSET_ATLAS_CACHE\nx\n1 1\n1\n5\nab"},
        {"second-section value not a number", "ASSET_ATLAS_CACHE\nx\n1 1\n0\n1\n1\na\n1\nb\nzz\n0\n0\n0\n0\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(parses(c.text)) << c.what;
    EXPECT_TRUE(parses("ASSET_ATLAS_CACHE\nx\n1 1\n0\n0\n0\n0\n"));
}

TEST(AtlasCacheMeta, CountedStrings) {
    std::string out;
    size_t pos = 0;
    // The seven counted bytes are a, b, CR, LF, c, d and LF. The next LF ends the string and
    // leaves the position at "rest", which is not a count, so the second read fails.
    std::string two_lines = "7\nab\r\ncd\n\nrest";
    ASSERT_TRUE(read_cmeta_counted_string(two_lines, pos, out));
    EXPECT_EQ(out, "ab\r\ncd\n");  // the line break inside the name is counted, not a terminator
    ASSERT_FALSE(read_cmeta_counted_string(two_lines, pos, out));

    // A count of 4294967295 fails before the output grows.
    out.clear();
    out.shrink_to_fit();
    pos = 0;
    EXPECT_FALSE(read_cmeta_counted_string("4294967295\nabc\n", pos, out));
    EXPECT_EQ(out.capacity(), std::string().capacity());

    pos = 0;
    EXPECT_TRUE(read_cmeta_counted_string("2\r\nxy\r\n", pos, out));
    EXPECT_EQ(out, "xy");
    EXPECT_EQ(pos, 7u);
}

TEST(AtlasCacheMeta, WrittenDescriptionReadsBack) {
    SpriteAnimationLibrary lib;
    lib["a\nb"].frames.push_back(SpriteFrame{{0.125f, 0.5f, 0.25f, 0.0625f}, 100, 1, 2, 3, 4});
    lib["a\nb"].loop_length = 100;
    lib["white"].width = 4;
    SpriteAnimationLibrary back;
    uint32_t w, h;
    ASSERT_TRUE(parse(format_atlas_cache_meta(256, 128, lib), back, w, h));
    EXPECT_EQ(w, 256u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FLOAT_EQ(back.at("a\nb").frames[0].uv.h, 0.0625f);
    EXPECT_EQ(back.at("a\nb").frames[0].height, 4u);
    EXPECT_EQ(back.at("white").width, 4u);
}

// Runs a case against real files in a folder created before it and deleted after it. The asset
// source mode is global, so TearDown has to set it back, or later tests in the same process would
// still run in loose mode.
class AtlasLoad : public ::testing::Test {
protected:
    // One folder per process: ctest runs the cases of this fixture at the same time.
    std::string dir = std::string(QM_BUILD_DIR) + "/atlas_load_test-" + std::to_string(getpid());
    void SetUp() override {
        ensure_directory(dir);
        asset_source_mode = asset_source_loose;
    }
    void TearDown() override {
        asset_source_mode = asset_source_archive;
        std::filesystem::remove_all(dir);
    }
    // Fills the image with the byte 200, so that a case can recognise decoded pixels by their
    // value.
    void write_png(const std::string& path, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * h * 4, 200);
        stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    }
};

TEST_F(AtlasLoad, ImageSizeMustMatchDescription) {
    std::string base = dir + "/atlas";
    ASSERT_TRUE(write_whole_file(base + "-cache.cmeta", "ASSET_ATLAS_CACHE\nx\n8 4\n0\n0\n0\n0\n"));
    std::remove((base + "-cache.png").c_str());
    SpriteAtlas atlas;
    // Without decoding the missing image does not matter.
    EXPECT_TRUE(load_atlas_cache(base, atlas, false));
    EXPECT_EQ(atlas.width, 8u);
    EXPECT_FALSE(load_atlas_cache(base, atlas, true));
    EXPECT_TRUE(atlas.pixels.empty());

    write_png(base + "-cache.png", 8, 8);
    EXPECT_FALSE(load_atlas_cache(base, atlas, true));
    EXPECT_TRUE(atlas.pixels.empty());
    write_png(base + "-cache.png", 8, 4);
    ASSERT_TRUE(load_atlas_cache(base, atlas, true));
    EXPECT_EQ(atlas.pixels.size(), 8u * 4 * 4);
    EXPECT_EQ(atlas.reserved, -1);

    // The text ends after the first section, so parsing fails when an animation named a has
    // already been described. Neither that one nor the stale entry may be left in the atlas.
    ASSERT_TRUE(write_whole_file(base + "-cache.cmeta", "ASSET_ATLAS_CACHE\nx\n8 4\n1\n1\na\n0 0 1 1\n0\n"));
    atlas.sprite_animations["stale"];
    EXPECT_FALSE(load_atlas_cache(base, atlas, false));
    EXPECT_TRUE(atlas.sprite_animations.empty());
}

// The start-up decodes the image on a worker ahead of the load; the load must
// end exactly as one that decodes the image itself.
TEST_F(AtlasLoad, EarlyDecodeEndsLikeALoadThatDecodes) {
    const std::string base = dir + "/atlas", other = dir + "/other";
    ASSERT_TRUE(write_whole_file(base + "-cache.cmeta", "ASSET_ATLAS_CACHE\nx\n8 4\n0\n0\n0\n0\n"));
    ASSERT_TRUE(write_whole_file(other + "-cache.cmeta", "ASSET_ATLAS_CACHE\nx\n2 2\n0\n0\n0\n0\n"));
    write_png(other + "-cache.png", 2, 2);
    struct Case {
        const char* what;
        int png_height;  // 0: no image
        bool loads;
    };
    const Case cases[] = {{"no image", 0, false}, {"image of another size", 8, false}, {"matching image", 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without an image. The 8 by 4 file written by the last case stays on
        // disk and serves the checks after the loop.
        std::remove((base + "-cache.png").c_str());
        if (c.png_height) write_png(base + "-cache.png", 8, c.png_height);
        for (bool early : {false, true}) {
            SpriteAtlas atlas;
            if (early) start_atlas_image_decode(base);
            EXPECT_EQ(load_atlas_cache(base, atlas, true), c.loads) << early;
            EXPECT_EQ(atlas.pixels.size(), c.loads ? 8u * 4 * 4 : 0u) << early;
            if (c.loads) {
                EXPECT_EQ(atlas.pixels[5], 200) << early;
            }
        }
    }
    // An early decode of another base is dropped, not taken: each load reads its own image.
    SpriteAtlas atlas;
    start_atlas_image_decode(base);
    // The description of other says 2 by 2, so taking the pending 8 by 4 image would fail the size
    // check instead of giving 16 bytes.
    ASSERT_TRUE(load_atlas_cache(other, atlas, true));
    EXPECT_EQ(atlas.pixels.size(), 2u * 2 * 4);
    // A consumed early decode is gone: the next load decodes the file as it is now.
    start_atlas_image_decode(base);
    ASSERT_TRUE(load_atlas_cache(base, atlas, true));
    // If the consumed result were still held, its 8 by 4 size would match and the next load would
    // succeed. Failure shows that the new 8 by 8 file was read.
    write_png(base + "-cache.png", 8, 8);
    EXPECT_FALSE(load_atlas_cache(base, atlas, true));
}
