// Small text as the player sees it in the default 854 x 480 window: lines of
// every letter, digit and some punctuation, drawn through the real sprite
// batch, text shader and generated archive at the interface's smallest text
// size and two larger ones, read back and compared glyph by glyph with the
// same DejaVu face rasterised by FreeType (unhinted, 256 grey levels) at the
// same pixel size and pen position. A stroke the shader drops or smears
// shows as a glyph whose ink no longer matches. The frame and a magnified
// picture of each line over its reference go to build/ui-shots/.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_gl_frame.h"
#include "platform/strings.h"
#include "render/fonts.h"
#include "ui_driver.h"

namespace {

// The default window: its visible area is 960.75 x 540 units (the window is
// a little wider than 16:9), 0.8889 pixels a unit.
constexpr int width = 854, height = 480;
constexpr double pixels_per_unit = double(height) / 540.0;

const char* const sample_text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:/%";

struct SampleLine {
    FontSlot slot;
    const char* font_file;
    float size;  // drawing units: 8 is the smallest text of the interface
    float baseline;
};
const SampleLine sample_lines[] = {
    {font_slot_regular, "DejaVuSans.ttf", 8, 240},
    {font_slot_regular, "DejaVuSans.ttf", 10, 200},
    {font_slot_regular, "DejaVuSans.ttf", 14, 150},
    {font_slot_bold, "DejaVuSans-Bold.ttf", 8, 100},
    {font_slot_italic, "DejaVuSans-Oblique.ttf", 8, 60},
};
constexpr float line_start = -460;

// Coverage 0..1 per window pixel, rows from the top.
using Coverage = std::vector<float>;

double window_x(double unit_x) { return unit_x * pixels_per_unit + width / 2.0; }
double window_y(double unit_y) { return height / 2.0 - unit_y * pixels_per_unit; }  // downward

SpriteBatch text_batch;

void draw_lines() {
    battle_gl::begin_frame_batch(text_batch);
    fill_rect({0, 0, 0, 1}, 0);
    for (const SampleLine& l : sample_lines)
        draw_plain_text({line_start, l.baseline, 0}, l.size, {1, 1, 1, 1}, sample_text, {.slot = l.slot});
    battle_gl::submit_frame_batch(text_batch);
}

// One glyph of the reference: its grey levels and where they lie.
struct ReferenceGlyph {
    uint32_t code_point;
    int left = 0, top = 0, w = 0, h = 0;  // window pixels
    std::vector<uint8_t> grey;
};

// Rasterises the line as the renderer lays it out: the pen moves by the
// generated glyph table's advances; every glyph outline is scaled to the
// line's pixel size and placed at the pen's exact window position.
std::vector<ReferenceGlyph> reference_line(FT_Library library, const SampleLine& l) {
    std::vector<ReferenceGlyph> out;
    FT_Face face = nullptr;
    const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + l.font_file;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    const double em_pixels = l.size * pixels_per_unit;
    // Font units to 26.6 pixels, as a 16.16 factor.
    const FT_Fixed scale = FT_Fixed(std::lround(em_pixels * 64.0 / face->units_per_EM * 65536.0));
    FT_Matrix matrix{scale, 0, 0, scale};
    float pen = line_start;
    std::string_view text = sample_text;
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t cp = utf8_next_code_point(text, pos);
        const Glyph* glyph = font_slots[size_t(l.slot)].lookup(int32_t(cp));
        if (!glyph) {
            ADD_FAILURE() << "no glyph for " << cp;
            break;
        }
        if (FT_Load_Char(face, cp, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
            ADD_FAILURE() << "FreeType cannot load " << cp;
            break;
        }
        FT_Outline& outline = face->glyph->outline;
        FT_Outline_Transform(&outline, &matrix);
        // The pen in window pixels with y upward from the window's bottom.
        const double origin_x = window_x(pen), origin_y = height - window_y(l.baseline);
        FT_Outline_Translate(&outline, FT_Pos(std::lround(origin_x * 64)), FT_Pos(std::lround(origin_y * 64)));
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        ReferenceGlyph g;
        g.code_point = cp;
        const int x0 = int(std::floor(box.xMin / 64.0)), x1 = int(std::ceil(box.xMax / 64.0));
        const int y0 = int(std::floor(box.yMin / 64.0)), y1 = int(std::ceil(box.yMax / 64.0));
        g.left = x0;
        g.top = height - y1;
        g.w = std::max(x1 - x0, 0);
        g.h = std::max(y1 - y0, 0);
        g.grey.assign(size_t(g.w) * size_t(g.h), 0);
        if (g.w > 0 && g.h > 0) {
            FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
            FT_Bitmap bitmap{};
            bitmap.rows = unsigned(g.h);
            bitmap.width = unsigned(g.w);
            bitmap.pitch = g.w;
            bitmap.buffer = g.grey.data();
            bitmap.num_grays = 256;
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            if (FT_Outline_Get_Bitmap(library, &outline, &bitmap)) ADD_FAILURE() << "FreeType cannot draw " << cp;
        }
        out.push_back(std::move(g));
        pen += glyph->advance * l.size;
    }
    FT_Done_Face(face);
    return out;
}

// White ink over black, as blending lays one glyph over another.
void add_ink(Coverage& c, const ReferenceGlyph& g) {
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const int wx = g.left + x, wy = g.top + y;
            if (wx < 0 || wy < 0 || wx >= width || wy >= height) continue;
            float& v = c[size_t(wy) * width + size_t(wx)];
            v = 1 - (1 - v) * (1 - g.grey[size_t(y) * size_t(g.w) + size_t(x)] / 255.0f);
        }
}

// The measure: over each glyph's box (one pixel wider on every side), the
// grey-level intersection over union of drawn and reference ink,
// sum(min) / sum(max). Missing strokes, thick smears and shifted glyphs all
// lower it.
struct GlyphScore {
    uint32_t code_point;
    double overlap;
};

std::vector<GlyphScore> score_line(const Coverage& drawn, const Coverage& reference,
                                   const std::vector<ReferenceGlyph>& glyphs) {
    std::vector<GlyphScore> scores;
    for (const ReferenceGlyph& g : glyphs) {
        if (g.w == 0) continue;
        double low = 0, high = 0;
        for (int y = g.top - 1; y <= g.top + g.h; ++y)
            for (int x = g.left - 1; x <= g.left + g.w; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const float a = drawn[size_t(y) * width + size_t(x)], b = reference[size_t(y) * width + size_t(x)];
                low += std::min(a, b);
                high += std::max(a, b);
            }
        scores.push_back({g.code_point, high > 0 ? low / high : 0});
    }
    return scores;
}

// A magnified picture for the eye: for each line, the drawn strip above the
// reference strip, four pixels a pixel.
void append_strips(std::vector<uint8_t>& picture, int& picture_height, const Coverage& drawn,
                   const Coverage& reference, const SampleLine& l) {
    constexpr int zoom = 4, strip_width = 520;
    const int top = int(window_y(l.baseline + l.size)), rows = int(l.size * 1.3 * pixels_per_unit) + 2;
    const int left = int(window_x(line_start)) - 1;
    for (const Coverage* c : {&drawn, &reference})
        for (int y = 0; y < rows; ++y)
            for (int repeat = 0; repeat < zoom; ++repeat) {
                for (int x = 0; x < strip_width * zoom; ++x) {
                    const int wx = left + x / zoom, wy = top + y;
                    const float v = wx < width && wy >= 0 && wy < height ? (*c)[size_t(wy) * width + size_t(wx)] : 0;
                    const uint8_t g = uint8_t(std::lround(v * 255));
                    picture.insert(picture.end(), {g, g, g, 255});
                }
                ++picture_height;
            }
}

class GlyphRasterGl : public ::testing::Test {
protected:
    static std::vector<uint8_t> pixels;
    static Coverage drawn;

    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_window("glyph test", width, height));
        visible_virtual_area = visible_virtual_rect();
        ASSERT_NEAR(visible_virtual_area.w * pixels_per_unit, width, 1e-3);
        ASSERT_NEAR(visible_virtual_area.h * pixels_per_unit, height, 1e-3);
        scene_drawer = draw_lines;
        fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
        record_frame_commands();
        pixels = read_window_pixels();
        present_frame();
        ASSERT_EQ(pixels.size(), size_t(width) * height * 4);
        drawn.assign(size_t(width) * height, 0);
        for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = pixels[i * 4 + 1] / 255.0f;
    }
};
std::vector<uint8_t> GlyphRasterGl::pixels;
Coverage GlyphRasterGl::drawn;

TEST_F(GlyphRasterGl, EveryGlyphAtEverySizeMatchesTheFaceRasterisedByFreeType) {
    std::filesystem::create_directories(std::filesystem::path(QM_BUILD_DIR) / "ui-shots");
    std::printf("frame: %s\n", write_ui_picture("lines", width, height, pixels).c_str());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    std::vector<uint8_t> strips;
    int strips_height = 0;
    for (const SampleLine& l : sample_lines) {
        SCOPED_TRACE(std::string(l.font_file) + " at " + std::to_string(l.size) + " units");
        const std::vector<ReferenceGlyph> glyphs = reference_line(library, l);
        Coverage reference(drawn.size(), 0);
        for (const ReferenceGlyph& g : glyphs) add_ink(reference, g);
        append_strips(strips, strips_height, drawn, reference, l);
        const std::vector<GlyphScore> scores = score_line(drawn, reference, glyphs);
        EXPECT_EQ(scores.size(), std::string_view(sample_text).size());
        double worst = 1, sum = 0;
        for (const GlyphScore& s : scores) {
            EXPECT_GE(s.overlap, 0.85) << "glyph '" << char(s.code_point) << "'";
            worst = std::min(worst, s.overlap);
            sum += s.overlap;
        }
        std::printf("%s %.1f px: worst %.3f, mean %.3f\n", l.font_file, l.size * pixels_per_unit, worst,
                    sum / double(scores.size()));
    }
    FT_Done_FreeType(library);
    std::printf("drawn over FreeType: %s\n", write_ui_picture("compared", 520 * 4, strips_height, strips).c_str());
}

}  // namespace
