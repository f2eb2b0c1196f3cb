// The renderer on a real GL context (Mesa llvmpipe under Xvfb): frames are
// drawn through the sprite batch, merged into the window and read back. Each
// frame is also written as a PNG under the build folder for a look by eye.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/x_threads.h"
#include "render/batch_pipelines.h"
#include "render/frame_view.h"
#include "render/renderer.h"
#include "render/side_context.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "render/texture_store.h"
#include "wait_until.h"

namespace {

constexpr uint32_t width = 320, height = 180;
SpriteBatch scene_batch;
std::function<void()> scene_content;

void draw_test_scene() {
    clear_sprite_batch(scene_batch);
    current_batch = &scene_batch;
    bound_textures = {0, 0, 0};
    draw_flags = 0;
    if (scene_content) scene_content();
    SpriteBatch* batches[] = {&scene_batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
}

// A solid quad in drawing units; with a 320 x 180 window over a 320 x 180
// virtual area one unit is one pixel and the origin is the window centre.
void quad(float x, float y, float hw, float hh, float z, Colour c, uint64_t flags = 0) {
    draw_flags = flags;
    emit_quad({x, y, z}, {hw, hh}, c, white_texel, 0);
    close_draw_command();
}

struct Pixel {
    uint8_t r, g, b;
};

class RendererGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A box under Xvfb would wait for a click that never comes.
        set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
        // As the game does, so the big textures are made on the side context.
        enable_x_threads();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        main_window = SDL_CreateWindow("renderer test", 0, 0, int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(main_window, nullptr) << SDL_GetError();
        window_width = width;
        window_height = height;
        window_aspect = float(width) / float(height);
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        ASSERT_TRUE(init_graphics());
        load_graphics_assets();
        create_batch_pipelines();
        const uint8_t white[4] = {255, 255, 255, 255};
        create_texture(1, 1, 0);
        upload_texture(white, 1, 1, 0);
        scene_drawer = draw_test_scene;
        std::printf("renderer: %s\n", graphics_renderer_name());
    }

    void SetUp() override {
        virtual_half_width = width / 2.0;
        virtual_half_height = height / 2.0;
        white_texel = {0.5f, 0.5f, 0, 0};
        frame_view = FrameView{};
        scene_content = nullptr;
        scissor_rect = {};
        scissor_stack.clear();
        clip_rect = {};
        clip_stack.clear();
    }

    // Draws one frame, keeps the window image, writes it as a PNG and presents.
    std::vector<uint8_t> frame(const char* name) {
        fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
        record_frame_commands();
        std::vector<uint8_t> pixels = read_window_pixels();
        std::string path = std::string(QM_BUILD_DIR) + "/render_" + name + ".png";
        stbi_write_png(path.c_str(), int(width), int(height), 4, pixels.data(), int(width * 4));
        present_frame();
        return pixels;
    }
    static Pixel at(const std::vector<uint8_t>& p, uint32_t x, uint32_t y) {
        const uint8_t* q = &p[(size_t(y) * width + x) * 4];
        return {q[0], q[1], q[2]};
    }
    static bool is(Pixel p, uint8_t r, uint8_t g, uint8_t b, int tolerance = 2) {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }
};

constexpr Colour white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};

// Jobs run in order on the worker's own context, and a texture a job made is
// complete for the window's context.
TEST_F(RendererGl, SideContextJobsRunInOrderAndTheirTexturesServeTheWindow) {
    ASSERT_TRUE(side_context_running());
    const uint8_t pixels[2 * 2 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    uint32_t made = 0, error = 0;
    std::vector<int> order;
    const uint64_t first = run_on_side_context([&] { order.push_back(1); });
    const uint64_t second = run_on_side_context([&] {
        order.push_back(2);
        made = make_rgba_texture(2, 2, pixels, error);
    });
    EXPECT_LT(first, second);
    wait_for_side_job(second);
    EXPECT_TRUE(side_job_done(first));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_NE(made, 0u) << error;
    uint8_t back[sizeof pixels] = {};
    glBindTexture(GL_TEXTURE_2D, made);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + sizeof back), std::vector<uint8_t>(pixels, pixels + sizeof pixels));
    glDeleteTextures(1, &made);
}

// The shadow map comes from the side context; from the frame that finds it
// made, its slot binds a 4096 x 4096 depth texture. The side context takes
// its own time, which a busy machine stretches: frames go on until it is
// there, not for a set number of them.
TEST_F(RendererGl, ShadowMapArrivesFromTheSideContext) {
    wait_until([&] {
        if (shader_view_heap[shadow_map_slot]) return true;
        frame("shadow_map_wait");
        return false;
    });
    const GLuint shadow = shader_view_heap[shadow_map_slot];
    ASSERT_NE(shadow, 0u);
    GLint w = 0, h = 0, format = 0;
    glBindTexture(GL_TEXTURE_2D, shadow);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 4096);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT32F);
}

TEST_F(RendererGl, EmptySceneShowsTheClearColour) {
    auto p = frame("clear");
    for (uint32_t y : {0u, height / 2, height - 1})
        for (uint32_t x : {0u, width / 2, width - 1}) EXPECT_TRUE(is(at(p, x, y), 0, 0, 0)) << x << "," << y;
}

TEST_F(RendererGl, QuadCoversExactlyItsPixels) {
    // Centre (-60, 30), 40 x 20 units: pixels x 80..119, rows 50..69.
    scene_content = [] { quad(-60, 30, 20, 10, 10, white); };
    auto p = frame("white_quad");
    EXPECT_TRUE(is(at(p, 80, 50), 255, 255, 255));
    EXPECT_TRUE(is(at(p, 119, 69), 255, 255, 255));
    EXPECT_TRUE(is(at(p, 100, 60), 255, 255, 255));
    for (auto [x, y] : {std::pair{79u, 60u}, {120u, 60u}, {100u, 49u}, {100u, 70u}})
        EXPECT_TRUE(is(at(p, x, y), 0, 0, 0)) << x << "," << y;
}

TEST_F(RendererGl, DepthClassesDecideWhatShows) {
    struct Case {
        const char* name;
        float far_z;
        uint64_t far_flags;
        Pixel expected;
    };
    // The red quad is drawn first and nearest (smaller z) with depth writes.
    const Case cases[] = {
        {"depth_far_hidden", 100, 0, {255, 0, 0}},
        {"depth_equal_later_wins", 10, 0, {0, 255, 0}},
        {"depth_no_depth_shows_through", 100, draw_flag_no_depth, {0, 255, 0}},
        {"depth_no_write_far_hidden", 100, draw_flag_no_depth_write, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        scene_content = [&] {
            quad(0, 0, 40, 40, 10, red);
            quad(0, 0, 40, 40, c.far_z, green, c.far_flags);
        };
        auto p = frame(c.name);
        EXPECT_TRUE(is(at(p, 160, 90), c.expected.r, c.expected.g, c.expected.b)) << c.name;
    }
}

TEST_F(RendererGl, ScissorAndHalfAlphaBlending) {
    scene_content = [] {
        push_scissor_rect({0.5f, 0, 0.5f, 1});
        quad(0, 0, 160, 90, 10, white);
        pop_scissor_rect();
        quad(-100, 0, 20, 20, 5, {1, 1, 1, 0.5f});
    };
    auto p = frame("scissor_alpha");
    EXPECT_TRUE(is(at(p, 159, 10), 0, 0, 0));
    EXPECT_TRUE(is(at(p, 160, 10), 255, 255, 255));
    EXPECT_TRUE(is(at(p, 319, 179), 255, 255, 255));
    EXPECT_TRUE(is(at(p, 60, 90), 128, 128, 128));
}

TEST_F(RendererGl, InterfaceQuadsIgnoreTheCameraZoom) {
    frame_view.zoom = 1.2f;  // as in a vendor view of the battle
    scene_content = [] {
        quad(-60, 30, 20, 10, 10, white, draw_flag_interface);
        quad(60, 30, 20, 10, 10, white);
    };
    auto p = frame("interface_zoom");
    EXPECT_TRUE(is(at(p, 80, 50), 255, 255, 255));  // the interface quad's corner, as without zoom
    EXPECT_TRUE(is(at(p, 119, 69), 255, 255, 255));
    EXPECT_TRUE(is(at(p, 79, 60), 0, 0, 0));
    // The scene quad shrinks toward the centre: x 200..239 becomes about 193..227.
    EXPECT_TRUE(is(at(p, 235, 60), 0, 0, 0));
    EXPECT_TRUE(is(at(p, 195, 60), 255, 255, 255));
}

TEST_F(RendererGl, FrameCounterRisesByOnePerPresent) {
    uint64_t before = frame_counter;
    render_frame();
    render_frame();
    EXPECT_EQ(frame_counter, before + 2);
}

// A frame with more vertices than the upload ring holds grows the ring; the
// old block waits three frames. A process that ends before that must still
// free it (and every other waiting object) when the renderer shuts down.
TEST_F(RendererGl, ShutdownRightAfterARingGrowthReleasesWhatWaits) {
    scene_content = [] {
        for (int i = 0; i < 400; ++i) quad(float(i % 20) * 8 - 80, float(i / 20) * 4 - 40, 3, 1, 0.5f, {1, 1, 1, 1});
    };
    render_frame();
    ASSERT_FALSE(deferred_releases.empty()) << "the frame should have grown the upload ring";
    shutdown_graphics();
    EXPECT_TRUE(deferred_releases.empty());
    // Back to a working renderer for the tests after this one in this process.
    ASSERT_TRUE(init_graphics());
    load_graphics_assets();
    create_batch_pipelines();
}

TEST_F(RendererGl, TextureRecreatedInItsSlotAndUploadedIntoTheCorner) {
    create_texture(4, 4, 5);
    uint32_t first = shader_view_heap[first_texture_view_slot + 5];
    ASSERT_NE(first, 0u);
    create_texture(4, 4, 5);
    EXPECT_EQ(shader_view_heap[14], first);
    const std::vector<uint8_t> pixels(2 * 2 * 4, 200);
    upload_texture(pixels.data(), 2, 2, 5);
    upload_texture(pixels.data(), 8, 1, 5);   // wider than the texture: ignored
    upload_texture(pixels.data(), 1, 1, 77);  // no such texture: ignored
    std::vector<uint8_t> read(4 * 4 * 4, 1);
    glBindTexture(GL_TEXTURE_2D, first);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read[0], 200);
    EXPECT_EQ(read[(1 * 4 + 1) * 4], 200);
    EXPECT_EQ(read[2 * 4], 0);        // row 0, column 2
    EXPECT_EQ(read[(2 * 4) * 4], 0);  // row 2, column 0

    size_t deferred = deferred_releases.size();
    create_texture(8, 8, 5);
    EXPECT_EQ(deferred_releases.size(), deferred + 1);
    EXPECT_NE(shader_view_heap[14], first);
    EXPECT_EQ(shader_view_heap[14], texture_for_id(5));
    for (const PendingUpload& u : texture_store.pending_uploads) EXPECT_NE(u.texture_id, 5);
}

TEST_F(RendererGl, EachMissingShaderStopsWithItsOwnCode) {
    std::vector<PakFile> shaders;
    const char* names[] = {"geometry.vs.glsl", "geometry_pixel.ps.glsl", "post.vs.glsl", "post.ps.glsl",
                           "antialias.ps.glsl", "merge_shadows.ps.glsl", "shadow.vs.glsl"};
    for (const char* n : names) {
        std::string text;
        ASSERT_TRUE(read_asset_text(text, n)) << n;
        shaders.push_back({n, text});
    }
    struct Case {
        const char* missing;
        const char* code;
    };
    const Case cases[] = {
        {"post.vs.glsl", "X1209382"},        {"post.ps.glsl", "20939012"},
        {"antialias.ps.glsl", "20939012C"},  {"merge_shadows.ps.glsl", "WE4548"},
        {"shadow.vs.glsl", "87N23AS"},       {"geometry.vs.glsl", "98NC2384"},
        {"geometry_pixel.ps.glsl", "98NC2384"},
    };
    std::string pak = std::string(QM_BUILD_DIR) + "/render_test_shaders.pak";
    auto old_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    auto old_sink = set_message_sink([](const std::string&, const std::string&) {});
    for (const Case& c : cases) {
        std::vector<PakFile> files;
        for (const PakFile& f : shaders)
            if (f.name != c.missing) files.push_back(f);
        ASSERT_TRUE(write_whole_file(pak, build_pak_image(files)));
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(pak));
        std::string text;
        try {
            load_graphics_assets();
            create_batch_pipelines();
            ADD_FAILURE() << "no stop without " << c.missing;
        } catch (const FatalErrorStop& stop) {
            EXPECT_EQ(stop.exit_code, 1);
            text = stop.text;
        }
        EXPECT_NE(text.find(c.code), std::string::npos) << c.missing << ": " << text;
        if (std::string(c.code) == "20939012") {
            EXPECT_EQ(text.find("20939012C"), std::string::npos);
        }
    }
    set_fatal_exit_hook(old_hook);
    set_message_sink(old_sink);
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
}

TEST(RendererNoWindow, ContextFailureShowsTheAdapterMessage) {
    SDL_Window* saved = main_window;
    main_window = nullptr;
    std::string shown;
    auto old = set_message_sink([&](const std::string&, const std::string& text) { shown = text; });
    EXPECT_FALSE(init_graphics());
    set_message_sink(old);
    main_window = saved;
    EXPECT_NE(shown.find("could not find a compatible graphics adapter"), std::string::npos);
}

}  // namespace
