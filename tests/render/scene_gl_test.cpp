// One frame of what a player sees, drawn through the real sprite batch and
// renderer on Mesa under Xvfb from the generated archive: animated sprites,
// a nine-slice panel at two sizes, a line in each font face, a Cyrillic line
// through the fallback face, a two-colour rich-text paragraph and a particle
// emitter. The checks read the window back; the frame is also written as a
// PNG under the build folder for a look by eye.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// Static, so the writer of the renderer test in the same program does not clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics_window.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/current_sprite.h"
#include "render/effects.h"
#include "render/fonts.h"
#include "render/renderer.h"
#include "render/rich_text.h"
#include "render/sprite_atlas.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "render/texture_store.h"

namespace {

// One drawing unit is one pixel: the virtual area is the window, its centre
// the origin, y upward.
constexpr int width = 960, height = 540;
constexpr Colour background{0.1f, 0.12f, 0.16f, 1};
constexpr Colour text_colour{1, 1, 1, 1};

struct Rgb {
    int r, g, b;
};
using Pixels = std::vector<uint8_t>;

// The decoded atlas image, kept for the pixels the frame should show, and
// the texture it is drawn from.
SpriteAtlas atlas;
constexpr int32_t atlas_texture = 0;
SpriteBatch scene_batch;
EffectSystem scene_effects;
double scene_time = 0;

int column(float x) { return int(std::floor(x + width / 2.0f)); }
int row(float y) { return int(std::floor(height / 2.0f - y)); }
float unit_x(int px) { return float(px) + 0.5f - width / 2.0f; }
float unit_y(int py) { return height / 2.0f - (float(py) + 0.5f); }

Rgb at(const Pixels& p, int x, int y) {
    const uint8_t* q = &p[(size_t(y) * width + size_t(x)) * 4];
    return {q[0], q[1], q[2]};
}
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Rgb bytes(Colour c) { return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}; }
const Rgb background_rgb = bytes(background);

const SpriteAnimation& sprite(const char* name) { return atlas.sprite_animations.at(name); }

// A texel of the atlas over the background, as the blend writes it.
Rgb texel_over_background(uint32_t x, uint32_t y) {
    const uint8_t* t = &atlas.pixels[(size_t(y) * atlas.width + x) * 4];
    auto mix = [&](int v, int b) { return int(std::lround((v * t[3] + b * (255 - t[3])) / 255.0)); };
    return {mix(t[0], background_rgb.r), mix(t[1], background_rgb.g), mix(t[2], background_rgb.b)};
}

// Top-left texel of a frame in the atlas.
void frame_origin(const SpriteFrame& f, uint32_t& x, uint32_t& y) {
    x = uint32_t(std::lround(f.uv.u * float(atlas.width)));
    y = uint32_t(std::lround(f.uv.v * float(atlas.height)));
}

// --- the scene --------------------------------------------------------------

struct TextLine {
    const char* text;
    FontSlot slot;
    float size;
    float x, baseline;
};
const TextLine face_lines[] = {
    {"Regular: the marsh wakes at dawn", font_slot_regular, 26, -450, 222},
    {"Bold: Champions 1234, Gold x99", font_slot_bold, 26, -450, 178},
    {"Italic: a quiet fog rolls in...", font_slot_italic, 26, -450, 134},
    {"Кириллица: Привет, болото! Жук ёж", font_slot_regular, 26, -450, 90},
};

struct Panel {
    Vec3 position;  // lower-left corner
    Vec2 size;
};
const Panel panels[] = {{{-450, -250, 0}, {110, 90}}, {{-320, -250, 0}, {430, 160}}};

constexpr float rich_size = 24;
const Vec3 rich_position{-300, -180, 0};
constexpr Colour sky{0.25f, 0.78f, 1, 1};
const std::string rich_prefix[2] = {"Spoils: ", "and "};
const std::string rich_run[2] = {"amber gold", "sky shards"};
std::string rich_markup() {
    return rich_prefix[0] + color_markup_amber(rich_run[0], 1) + " found\n" + rich_prefix[1] +
           color_markup(rich_run[1], sky) + " kept";
}
// The colours the markup asks for: channels x 255 truncated.
const Rgb rich_rgb[2] = {{0xF3, 0xAC, 0x67}, {0x3F, 0xC6, 0xFF}};

const char* const animated_name = "unit-peasant";
const Vec2 animated_centre{240, 180};
const char* const parade[] = {"coin", "blight", "spark", "heal", "rune-circle", "selection"};

const Vec2 emitter_at{300, -150};
// Spawn rectangle, the farthest a particle drifts in its life and its half size.
constexpr float spawn_half_w = 50, spawn_half_h = 10, drift_x = 20, drift_up = 70, particle_half = 16;

void draw_scene() {
    clear_sprite_batch(scene_batch);
    current_batch = &scene_batch;
    bound_textures.assign(3, uint32_t(atlas_texture));
    draw_flags = draw_flag_no_depth;  // painter's order: later draws cover earlier ones
    reset_current_sprite();
    fill_rect(background, 0);

    for (const Panel& p : panels) set_sprite_nine_slice(sprite("panel"), p.position, p.size);

    for (const TextLine& l : face_lines)
        draw_plain_text({l.x, l.baseline, 0}, l.size, text_colour, l.text, {.slot = l.slot});

    RichTextBlock block;
    make_text_run(block, rich_markup(), rich_size);
    measure_rich_text(block);
    draw_rich_text(block, rich_position);

    const SpriteAnimation& hero = sprite(animated_name);
    reset_current_sprite();
    set_sprite_frame(hero, frame_index_at_time(hero, scene_time, true), true);
    current_sprite.position = {animated_centre.x, animated_centre.y, 0};
    draw_sprite();
    float x = 110;
    for (const char* name : parade) {
        const SpriteAnimation& a = sprite(name);
        reset_current_sprite();
        set_sprite_frame_at_time(a, scene_time);
        current_sprite.position = {x, -10, 0};
        draw_sprite_top_left();
        x += float(a.width) + 12;
    }

    draw_effects(scene_effects, {0, 0, 0}, 0);

    SpriteBatch* batches[] = {&scene_batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
}

// An emitter of tinted sparks rising from a rectangle, run for a second so
// particles of every age are on screen.
void run_emitter() {
    clear_effects(scene_effects);
    effects_random_state = 999;
    headless_mode = false;
    updates_per_frame = 0;
    EffectEmitter e = init_effect_emitter();
    e.instance.animation = sprite("spark");
    e.instance.lifetime = 1.0;
    e.instance.position = {emitter_at.x, emitter_at.y, 0};
    e.instance.velocity_curve.base = {{0, 0}, true, {-drift_x, 30}, {drift_x, drift_up}};
    e.instance.colour.base.value = {0.5f, 1, 0.7f, 1};
    e.instance.scale_curve.keys = {{{1, 1}, false, {}, {}}, {{0.5f, 0.5f}, false, {}, {}}};
    e.spawn_area_kind = SpawnArea::rectangle;
    e.spawn_area[0] = -spawn_half_w, e.spawn_area[1] = -spawn_half_h;
    e.spawn_area[2] = spawn_half_w, e.spawn_area[3] = spawn_half_h;
    e.max_count = 0;
    e.interval = 0.04;
    add_effect_emitter(scene_effects, e);
    for (int i = 0; i < 60; ++i) update_effects(scene_effects, 1.0 / 60);
}

Pixels render(double t, const char* label) {
    scene_time = t;
    fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
    record_frame_commands();
    Pixels pixels = read_window_pixels();
    std::string path = std::string(QM_BUILD_DIR) + "/scene_" + label + "_" + std::to_string(getpid()) + ".png";
    stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
    std::printf("scene frame: %s\n", path.c_str());
    present_frame();
    return pixels;
}

// --- text ink -----------------------------------------------------------------

// The distance-field value (0..255) at a face position, sampled bilinearly
// from the red channel like the GPU's linear filter.
float field_at(float u, float v) {
    float x = u * float(atlas.width) - 0.5f, y = v * float(atlas.height) - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto texel = [&](int tx, int ty) {
        tx = std::clamp(tx, 0, int(atlas.width) - 1);
        ty = std::clamp(ty, 0, int(atlas.height) - 1);
        return float(atlas.pixels[(size_t(ty) * atlas.width + size_t(tx)) * 4]);
    };
    float top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    float bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// White text over the background: a pixel is ink when it is nearer the text
// than the background.
bool is_ink(const Pixels& p, int x, int y) {
    Rgb c = at(p, x, y);
    return c.g > (background_rgb.g + 255) / 2;
}

struct GlyphInk {
    uint32_t code_point;
    int expected = 0;  // pixels the field puts inside the glyph
    int drawn = 0;     // of those, pixels the frame shows as ink
};
struct LineInk {
    int expected = 0, matched = 0, extra = 0;  // extra: ink inside the glyph quads the field does not predict
    std::vector<GlyphInk> glyphs;
};

// Walks a line glyph by glyph as the pen does and compares, per window pixel
// inside each glyph quad, the ink the field predicts with the ink drawn.
LineInk compare_line_ink(const Pixels& p, const TextLine& l) {
    LineInk result;
    std::vector<uint8_t> predicted(size_t(width) * height, 0), inside(size_t(width) * height, 0);
    float pen = l.x;
    size_t pos = 0;
    std::string_view text = l.text;
    struct Quad {
        uint32_t cp;
        int x0, y0, x1, y1;
    };
    std::vector<Quad> quads;
    while (pos < text.size()) {
        uint32_t cp = utf8_next_code_point(text, pos);
        auto it = font_slots[size_t(l.slot)].find(int32_t(cp));
        if (it == font_slots[size_t(l.slot)].end()) {
            ADD_FAILURE() << "no glyph for " << cp << " in slot " << l.slot;
            pen += float(font_default_advance[size_t(l.slot)]) * l.size;
            continue;
        }
        const Glyph& g = it->second;
        const FontFace& face = font_faces.at(size_t(g.face_index));
        const float left = pen + g.plane_left * l.size, right = pen + g.plane_right * l.size;
        const float bottom = l.baseline + g.plane_bottom * l.size, top = l.baseline + g.plane_top * l.size;
        const float u0 = face.uv.u + g.left_u * face.uv.w, uw = (g.right_u - g.left_u) * face.uv.w;
        const float v0 = face.uv.v + g.top_v * face.uv.h, vh = (g.bottom_v - g.top_v) * face.uv.h;
        Quad q{cp, column(left), row(top), column(right), row(bottom)};
        for (int y = q.y0; y <= q.y1; ++y)
            for (int x = q.x0; x <= q.x1; ++x) {
                const float X = unit_x(x), Y = unit_y(y);
                if (!(X > left && X < right && Y > bottom && Y < top)) continue;
                inside[size_t(y) * width + size_t(x)] = 1;
                float u = u0 + (X - left) / (right - left) * uw, v = v0 + (top - Y) / (top - bottom) * vh;
                if (field_at(u, v) >= 127.5f) predicted[size_t(y) * width + size_t(x)] = 1;
            }
        if (right > left) quads.push_back(q);
        pen += g.advance * l.size;
    }
    for (const Quad& q : quads) {
        GlyphInk gi{q.cp};
        for (int y = q.y0; y <= q.y1; ++y)
            for (int x = q.x0; x <= q.x1; ++x)
                if (predicted[size_t(y) * width + size_t(x)]) {
                    ++gi.expected;
                    gi.drawn += is_ink(p, x, y);
                }
        result.glyphs.push_back(gi);
    }
    for (size_t i = 0; i < predicted.size(); ++i) {
        if (!inside[i]) continue;
        const bool ink = is_ink(p, int(i % width), int(i / width));
        result.expected += predicted[i];
        result.matched += predicted[i] && ink;
        result.extra += !predicted[i] && ink;
    }
    return result;
}

// --- the fixture -------------------------------------------------------------

class SceneGl : public ::testing::Test {
protected:
    static Pixels frame;

    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(open_graphics_window("scene test", width, height, width, height));
        // What the start-up gives the renderer: the atlas as a texture, its
        // white texel for plain fills, and the four faces drawing from it.
        ASSERT_TRUE(load_atlas_cache("atlas", atlas, true));
        create_texture_with_pixels(atlas.width, atlas.height, atlas_texture, atlas.pixels.data());
        const SpriteFrame& white = atlas.sprite_animations.at("white").frames.at(0);
        white_texel = UvRect{white.uv.u + 0.5f * white.uv.w, white.uv.v + 0.5f * white.uv.h, 0, 0};
        load_game_fonts(atlas.sprite_animations, atlas_texture);

        run_emitter();
        scene_drawer = draw_scene;
        frame = render(0.0, "first");
    }
    void SetUp() override { ASSERT_EQ(frame.size(), size_t(width) * height * 4) << "no frame was drawn"; }
};
Pixels SceneGl::frame;

TEST_F(SceneGl, EachFaceLineIsLegibleInsideItsMeasuredBox) {
    for (const TextLine& l : face_lines) {
        SCOPED_TRACE(l.text);
        LineInk ink = compare_line_ink(frame, l);
        ASSERT_GT(ink.expected, 300);
        // The shapes drawn are the shapes of the field: almost every predicted
        // pixel is ink, and little ink lies where the field has none.
        EXPECT_GT(ink.matched, ink.expected * 85 / 100);
        EXPECT_LT(ink.extra, ink.expected * 15 / 100);
        for (const GlyphInk& g : ink.glyphs) {
            if (g.expected < 8) continue;  // dots and commas: too few pixels to judge
            EXPECT_GE(g.drawn * 10, g.expected * 7) << "glyph " << g.code_point;
        }

        // All ink within the measured box; around it (to the line's
        // neighbours) none.
        TextExtent e = measure_plain_text(l.text, l.size, l.slot);
        ASSERT_GT(e.ink_width, l.size);
        const int x0 = column(l.x + e.left) - 1, x1 = column(l.x + e.right) + 1;
        const int y0 = row(l.baseline + e.top) - 1, y1 = row(l.baseline + e.bottom) + 1;
        int outside = 0, within = 0;
        for (int y = y0 - 5; y <= y1 + 5; ++y)
            for (int x = x0 - 20; x <= x1 + 20; ++x) {
                if (!is_ink(frame, x, y)) continue;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1) ++within;
                else ++outside;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(within, 300);
    }
}

TEST_F(SceneGl, RichTextRunsShowTheirMarkedColours) {
    // Unwrapped lines start at the block's left edge; the first baseline sits
    // below the block's top by 0.69 x size and one unit.
    RichTextBlock block;
    make_text_run(block, rich_markup(), rich_size);
    measure_rich_text(block);
    ASSERT_EQ(block.line_count, 2u);
    const float first_baseline = rich_position.y + block.height - 0.69f * rich_size - 1;
    struct Region {
        int x0, y0, x1, y1;
    };
    Region runs[2], plain[2];
    for (int i = 0; i < 2; ++i) {
        const float baseline = first_baseline - float(i) * 1.25f * rich_size;
        const float start = measure_plain_text(rich_prefix[i], rich_size, font_slot_regular).advance_width;
        const float end = measure_plain_text(rich_prefix[i] + rich_run[i], rich_size, font_slot_regular).advance_width;
        const int top = row(baseline + 0.95f * rich_size), bottom = row(baseline - 0.25f * rich_size);
        runs[i] = {column(rich_position.x + start), top, column(rich_position.x + end), bottom};
        plain[i] = {column(rich_position.x), top, column(rich_position.x + start) - 1, bottom};
    }
    auto count = [&](const Region& r, Rgb c) {
        int n = 0;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) n += near(at(frame, x, y), c, 12);
        return n;
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rich_run[i]);
        EXPECT_GT(count(runs[i], rich_rgb[i]), 40);
        EXPECT_EQ(count(runs[i], rich_rgb[1 - i]), 0);
        EXPECT_EQ(count(runs[i], {255, 255, 255}), 0);
        // The words before each run keep the paragraph's white.
        EXPECT_GT(count(plain[i], {255, 255, 255}), 20);
        EXPECT_EQ(count(plain[i], rich_rgb[0]) + count(plain[i], rich_rgb[1]), 0);
    }
}

TEST_F(SceneGl, NineSlicePanelKeepsItsBorderAtBothSizes) {
    const SpriteAnimation& panel = sprite("panel");
    const int W = int(panel.width), H = int(panel.height);
    uint32_t fx, fy;
    frame_origin(panel.frames.at(0), fx, fy);
    // The border is 5% of the natural size: 4.8 units of a 96 panel, drawn
    // one texel per pixel whatever the panel's size.
    const int border = int(0.05f * float(W));
    ASSERT_GE(border, 4);
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.size.x);
        const int L = column(p.position.x), T = row(p.position.y + p.size.y);
        const int w = int(p.size.x), h = int(p.size.y);
        for (int j = 0; j < border; ++j)
            for (int i = 0; i < border; ++i) {
                struct Corner {
                    int sx, sy, tx, ty;
                } corners[] = {
                    {L + i, T + j, i, j},
                    {L + w - 1 - i, T + j, W - 1 - i, j},
                    {L + i, T + h - 1 - j, i, H - 1 - j},
                    {L + w - 1 - i, T + h - 1 - j, W - 1 - i, H - 1 - j},
                };
                for (const Corner& c : corners) {
                    Rgb want = texel_over_background(fx + uint32_t(c.tx), fy + uint32_t(c.ty));
                    EXPECT_TRUE(near(at(frame, c.sx, c.sy), want, 3)) << "corner pixel " << c.sx << "," << c.sy;
                }
            }
        // The side columns keep their width down the middle of the edge.
        for (int i = 0; i < border; ++i) {
            Rgb want = texel_over_background(fx + uint32_t(i), fy + uint32_t(H / 2));
            EXPECT_TRUE(near(at(frame, L + i, T + h / 2), want, 3)) << "left edge " << i;
        }
        // Just inside the border the stretched middle is already the flat
        // fill: the frame of the picture stays within the border.
        for (int i = border + 1; i < border + 4; ++i) {
            Rgb want = texel_over_background(fx + uint32_t(W / 2), fy + uint32_t(H / 2));
            EXPECT_TRUE(near(at(frame, L + i, T + h / 2), want, 3)) << "inside the left edge " << i;
            EXPECT_TRUE(near(at(frame, L + w / 2, T + h - 1 - i), want, 3)) << "inside the bottom edge " << i;
        }
        // The middle is the panel's flat fill.
        EXPECT_TRUE(near(at(frame, L + w / 2, T + h / 3), texel_over_background(fx + W / 2, fy + H / 2), 3));
    }
}

TEST_F(SceneGl, AnimatedSpriteShowsTheFrameOfItsTime) {
    const SpriteAnimation& hero = sprite(animated_name);
    ASSERT_GE(hero.frames.size(), 2u);
    const double later = (hero.frames[0].duration + 10) / 1000.0;
    const size_t first_index = frame_index_at_time(hero, 0.0, true), later_index = frame_index_at_time(hero, later, true);
    ASSERT_NE(first_index, later_index);
    const Pixels second = render(later, "later");
    const int L = column(animated_centre.x - float(hero.width) / 2), T = row(animated_centre.y + float(hero.height) / 2);
    struct Case {
        const Pixels* pixels;
        size_t index;
    };
    int differing = 0;
    for (const Case& c : {Case{&frame, first_index}, Case{&second, later_index}}) {
        uint32_t fx, fy;
        frame_origin(hero.frames[c.index], fx, fy);
        int wrong = 0;
        // Drawn one texel per pixel, upright: the window shows the frame's image.
        for (int y = 0; y < int(hero.height); ++y)
            for (int x = 0; x < int(hero.width); ++x)
                wrong += !near(at(*c.pixels, L + x, T + y), texel_over_background(fx + x, fy + y), 3);
        EXPECT_EQ(wrong, 0) << "frame " << c.index;
    }
    for (int y = 0; y < int(hero.height); ++y)
        for (int x = 0; x < int(hero.width); ++x) differing += !near(at(frame, L + x, T + y), at(second, L + x, T + y), 3);
    EXPECT_GT(differing, 20);
}

TEST_F(SceneGl, EmitterParticlesColourTheirArea) {
    ASSERT_GT(scene_effects.instances.size(), 10u);
    // A particle lives a second: it rises at most drift_up, strays drift_x
    // sideways and is at most particle_half units from its centre.
    const int x0 = column(emitter_at.x - spawn_half_w - drift_x - particle_half);
    const int x1 = column(emitter_at.x + spawn_half_w + drift_x + particle_half);
    const int y0 = row(emitter_at.y + spawn_half_h + drift_up + particle_half);
    const int y1 = row(emitter_at.y - spawn_half_h - particle_half);
    int inside = 0, outside = 0, tinted = 0;
    for (int y = y0 - 30; y <= y1 + 30; ++y)
        for (int x = x0 - 30; x <= x1 + 30; ++x) {
            Rgb c = at(frame, x, y);
            if (near(c, background_rgb, 3)) continue;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                ++inside;
                tinted += c.g > c.r && c.g > c.b;  // the green tint over the yellow spark
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(tinted, inside * 9 / 10);
    EXPECT_EQ(outside, 0);
}

}  // namespace
