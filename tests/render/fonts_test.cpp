#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "caught_fatal_error.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "render/fonts.h"
#include "render_fixture.h"

namespace {

const char* header9 = "cp,adv,pl,pb,pr,pt,al,ab,ar,at\n";
const char* header10 = "font,cp,adv,pl,pb,pr,pt,al,ab,ar,at\n";

// Glyphs 0.5 em wide with ink 0.1..0.4 em, from the baseline to 0.7 em.
std::string row(int cp, double advance = 0.5) {
    return std::to_string(cp) + "," + std::to_string(advance) + ",0.1,0,0.4,0.7,10,10,30,40\n";
}

// Runs f with fatal errors turned into exceptions; returns the shown code
// (the text after the last ": "), or "" when nothing stopped.
std::string fatal_code(const std::function<void()>& f) {
    const std::string text = caught_fatal_error_text(f);
    return text.empty() ? text : text.substr(text.rfind(": ") + 2);
}

class FontTest : public DrawTest {
protected:
    // One folder per process: ctest runs the cases of this fixture at the same time.
    std::string dir = std::string(QM_BUILD_DIR) + "/fonts_test-" + std::to_string(getpid());
    void SetUp() override {
        DrawTest::SetUp();
        ensure_directory(dir);
        asset_source_mode = asset_source_loose;
        reset_fonts();
    }
    void TearDown() override {
        reset_fonts();
        asset_source_mode = asset_source_archive;
        std::filesystem::remove_all(dir);
        DrawTest::TearDown();
    }
    static void reset_fonts() {
        font_faces.clear();
        for (GlyphMap& slot : font_slots) slot.clear();
        font_default_advance.fill(0.25);
    }
    std::string table(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(write_whole_file(path, text));
        return path;
    }
    void load(FontSlot slot, const std::string& text, bool fallback = false, const char* name = "t.csv") {
        std::string path = table(name, text);
        load_font_atlas(slot, 7, 100, 100, UvRect{0.5f, 0.25f, 0.25f, 0.125f}, path.c_str(), fallback);
    }
};

}  // namespace

TEST_F(FontTest, HeaderCommasDecideTheFontIndexColumn) {
    GlyphMap nine, ten;
    parse_font_atlas_csv(nine, std::string(header9) + "65,0.5,0.1,0,0.4,0.7,10,10,30,40\n", 100, 100, 3);
    parse_font_atlas_csv(ten, std::string(header10) + "4,65,0.5,0.1,0,0.4,0.7,10,10,30,40\n", 100, 100, 3);
    for (const GlyphMap* m : {&nine, &ten}) {
        ASSERT_TRUE(m->count(65));
        const Glyph& g = m->at(65);
        EXPECT_FLOAT_EQ(g.advance, 0.5f);
        EXPECT_FLOAT_EQ(g.plane_top, 0.7f);
        EXPECT_FLOAT_EQ(g.left_u, 0.12f);    // (10 + 2) / 100
        EXPECT_FLOAT_EQ(g.right_u, 0.28f);   // (30 - 2) / 100
        EXPECT_FLOAT_EQ(g.top_v, 0.62f);     // 1 - (40 - 2) / 100
        EXPECT_FLOAT_EQ(g.bottom_v, 0.88f);  // 1 - (10 + 2) / 100
        EXPECT_EQ(g.face_index, 3);
    }
    EXPECT_EQ(nine.at(65).font_index, 0);
    EXPECT_EQ(ten.at(65).font_index, 4);
}

TEST_F(FontTest, LoadingOrderAndFallback) {
    // The first row of a code point wins; a blank line is skipped.
    load(font_slot_regular, std::string(header9) + row(65, 0.5) + "\r\n" + row(65, 0.9));
    EXPECT_FLOAT_EQ(font_slots[font_slot_regular].at(65).advance, 0.5f);
    EXPECT_DOUBLE_EQ(font_default_advance[font_slot_regular], 0.25);  // no "l" yet
    load(font_slot_regular, std::string(header9) + row(65, 0.6) + row('l', 0.3));  // a later file replaces
    EXPECT_FLOAT_EQ(font_slots[font_slot_regular].at(65).advance, 0.6f);
    EXPECT_NEAR(font_default_advance[font_slot_regular], 0.3, 1e-6);
    load(font_slot_italic, std::string(header9) + row(66, 0.6));
    // A fallback table fills every slot, whatever number it is given.
    load(FontSlot(5), std::string(header9) + row(65, 0.1) + row(0x416, 0.7) + row('l', 0.2), true);
    EXPECT_FLOAT_EQ(font_slots[font_slot_regular].at(65).advance, 0.6f);  // fallback never replaces
    EXPECT_FLOAT_EQ(font_slots[font_slot_regular].at(0x416).advance, 0.7f);
    EXPECT_FLOAT_EQ(font_slots[font_slot_bold].at(65).advance, 0.1f);
    EXPECT_EQ(font_slots[font_slot_bold].at(65).face_index, 3);
    EXPECT_NEAR(font_default_advance[font_slot_regular], 0.3, 1e-6);  // its own "l" kept
    EXPECT_NEAR(font_default_advance[font_slot_italic], 0.2, 1e-6);  // took the fallback "l"
    ASSERT_EQ(font_faces.size(), 4u);
    EXPECT_EQ(font_faces[3].texture_id, 7);
}

TEST_F(FontTest, LoadingFaultsStopWithTheirCodes) {
    struct Case {
        std::string text, code;
    };
    const std::vector<Case> cases = {
        {"", "NM1J23H21"},
        {std::string(header9), "Error 6354HH2 loading font data."},
        {std::string(header10) + "0\n", "JNK816751"},
        {std::string(header9) + "65\n", "JNK816752"},
        {std::string(header9) + "65,0.5,0,0\n", "JNK816753"},
        {std::string(header9) + "65,0.5,0,0,1,1,3,4\n", "JNK816754"},
    };
    for (const Case& c : cases) EXPECT_EQ(fatal_code([&] { load(font_slot_regular, c.text); }), c.code) << c.text;
    EXPECT_EQ(fatal_code([&] { load_font_atlas(font_slot_regular, 0, 1, 1, {}, "no/such/table.csv", false); }),
              "Error 6354HH1 loading font data.");
}

TEST_F(FontTest, MeasuringRules) {
    load(font_slot_regular, std::string(header9) + row('a') + row('b') + row(' ', 0.25) + row(0x301, 0.5));
    const float size = 20;
    EXPECT_FLOAT_EQ(measure_plain_text("a\tb", size, font_slot_regular).advance_width,
                    measure_plain_text("a b", size, font_slot_regular).advance_width);
    EXPECT_FLOAT_EQ(measure_plain_text("a\r\nb", size, font_slot_regular).advance_width,
                    (0.5f + 0.25f + 0.25f + 0.5f) * size);
    // A combining accent adds no width but extends the ink like a glyph.
    EXPECT_FLOAT_EQ(measure_plain_text("a\xCC\x81", size, font_slot_regular).advance_width, 0.5f * size);
    TextExtent e = measure_plain_text("ab", size, font_slot_regular);
    EXPECT_FLOAT_EQ(e.left, 0.1f * size);
    EXPECT_FLOAT_EQ(e.right, (0.5f + 0.4f) * size);
    EXPECT_FLOAT_EQ(e.ink_height, 0.7f * size);
    // Only unknown code points: default advances, and the size as height.
    TextExtent none = measure_plain_text("\xE2\x82\xAC\xE2\x82\xAC", size, font_slot_regular);
    EXPECT_FLOAT_EQ(none.advance_width, 2 * 0.25f * size);
    EXPECT_FLOAT_EQ(none.ink_height, size);
    EXPECT_FLOAT_EQ(none.top, size);
}

TEST_F(FontTest, DrawingRules) {
    // The accent sits left of the pen, as combining marks do.
    load(font_slot_regular, std::string(header9) + row('a') + row(' ', 0.25) + "769,0.5,-0.4,0,-0.1,0.7,10,10,30,40\n");
    // Carriage return: measured as a space, skipped when drawn.
    draw_plain_text({0, 0, 0.5f}, 20, {1, 0, 0, 1}, "a\r\na");
    ASSERT_EQ(batch.vertex_count, 18u);  // a, the space's empty quad, a
    float first = vertex(0).position[0], second = vertex(12).position[0];
    EXPECT_NEAR(second - first, (0.5f + 0.25f) * 20, 1e-4);
    EXPECT_EQ(vertex(0).flags & draw_flag_text, draw_flag_text);
    EXPECT_EQ(draw_flags, 0u);
    EXPECT_EQ(bound_textures, (std::vector<uint32_t>{0, 0, 0}));  // restored after binding the face

    // The maximum count shrinks by code points, not bytes.
    Vec2 m;
    std::string twenty, eight;
    for (int i = 0; i < 20; ++i) twenty += "a";
    for (int i = 0; i < 8; ++i) eight += "\xD0\x96";  // 16 bytes
    draw_plain_text({}, 20, {}, twenty, {.measure = &m, .max_chars = 10});
    EXPECT_FLOAT_EQ(m.x, 20 * 0.5f * 10);
    draw_plain_text({}, 20, {}, eight, {.measure = &m, .max_chars = 10});
    EXPECT_FLOAT_EQ(m.x, 8 * 0.25f * 20);

    // A number outside the slots draws with the regular one; the accent lands over its letter.
    clear_sprite_batch(batch);
    draw_plain_text({0, 0, 0}, 10, {1, 1, 1, 1}, "a\xCC\x81", {.slot = FontSlot(7)});
    ASSERT_EQ(batch.vertex_count, 12u);
    EXPECT_FLOAT_EQ(vertex(0).position[0], vertex(6).position[0]);
    EXPECT_FLOAT_EQ(measure_plain_text("a\xCC\x81", 10, FontSlot(7)).advance_width, 5.0f);

    // Centred and lowered: the advance's middle at x, the baseline 0.35 x size down.
    clear_sprite_batch(batch);
    draw_plain_text({100, 50, 0}, 10, {1, 1, 1, 1}, "a", {.centred = true, .lowered = true});
    float min_x = 1e9f, min_y = 1e9f;
    for (int i = 0; i < 6; ++i) {
        min_x = std::min(min_x, vertex(i).position[0]);
        min_y = std::min(min_y, vertex(i).position[1]);
    }
    EXPECT_NEAR(min_x, 100 - 2.5f + 1.0f, 1e-4);
    EXPECT_NEAR(min_y, 50 - 3.5f, 1e-4);
}
