// A warg raider's flame jets and a hook in flight, drawn through the real
// sprite batch and renderer on Mesa under Xvfb from the generated archive.
// The frame is written as a PNG under the build folder for a look by eye.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/game_state.h"
#include "battle/unit_update.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/current_sprite.h"
#include "render/renderer.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"

namespace {

// One drawing unit is one pixel: the virtual area is the window, its centre
// the origin, y upward.
constexpr int width = 960, height = 540;
constexpr Colour background{0.1f, 0.12f, 0.16f, 1};
SpriteBatch batch;
std::vector<uint8_t> frame;

const Vec2 raider_at{-250, -60};
const Vec2 target_at{250, 140};
constexpr float hook_length = 300;

struct Rgb {
    int r, g, b;
};
Rgb pixel(float x, float y) {
    const int column = int(std::floor(x + width / 2.0f)), row = int(std::floor(height / 2.0f - y));
    const uint8_t* q = &frame[(size_t(row) * width + size_t(column)) * 4];
    return {q[0], q[1], q[2]};
}
bool is_background(Rgb c) { return std::abs(c.r - 26) <= 3 && std::abs(c.g - 31) <= 3 && std::abs(c.b - 41) <= 3; }
// The generated flame is a warm burst: red well above blue.
bool is_flame(Rgb c) { return c.r > 150 && c.r > c.b + 60; }
// The chain pieces are a pale grey metal.
bool is_metal(Rgb c) { return c.r > 120 && c.g > 120 && c.b > 120 && std::abs(c.r - c.b) < 40; }
// Any pixel within `radius` of the point passes the test.
template <typename Test>
bool near_point(float x, float y, float radius, Test test) {
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1)
            if (test(pixel(x + dx, y + dy))) return true;
    return false;
}

Unit raider, target;

void draw_scene() {
    clear_sprite_batch(batch);
    current_batch = &batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    draw_flags = draw_flag_no_depth;
    reset_current_sprite();
    fill_rect(background, 0);
    draw_flame_jets(raider, 1.0f, 1.0f);
    draw_unit_hooks(raider);
    SpriteBatch* batches[] = {&batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
}

class UnitDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        main_window = SDL_CreateWindow("unit drawing test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(main_window, nullptr) << SDL_GetError();
        window_width = width;
        window_height = height;
        window_aspect = float(width) / float(height);
        virtual_half_width = width / 2.0;
        virtual_half_height = height / 2.0;
        game_state = GameState{};
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        asset_source_mode = 0;
        ASSERT_TRUE(init_graphics());
        load_graphics_assets();
        create_batch_pipelines();
        headless_mode = false;
        load_game_assets();
        build_unit_definitions();

        // A raider facing its hooked target, the flame half way through its jet.
        uint32_t warg = 0;
        while (game_content.unit_definitions[warg].kind != unit_kind_warg_raider) ++warg;
        raider.id = 1;
        raider.definition = warg;
        raider.x = raider_at.x;
        raider.y = raider_at.y;
        raider.angle = std::atan2(target_at.y - raider_at.y, target_at.x - raider_at.x);
        raider.flame_timer = 0.15f;
        raider.attributes[attribute_area_attack_size_multiplier].value = 1;
        target.id = 2;
        target.x = target_at.x;
        target.y = target_at.y;
        game_state.battle_units[2] = target;
        raider.hooks.push_back({1, 450, hook_length, 2});

        scene_drawer = draw_scene;
        fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
        record_frame_commands();
        frame = read_window_pixels();
        const std::string path = std::string(QM_BUILD_DIR) + "/unit_drawing_" + std::to_string(getpid()) + ".png";
        stbi_write_png(path.c_str(), width, height, 4, frame.data(), width * 4);
        std::printf("unit drawing frame: %s\n", path.c_str());
        present_frame();
    }
    void SetUp() override { ASSERT_EQ(frame.size(), size_t(width) * height * 4) << "no frame was drawn"; }
};

// Along the raider's facing, `forward` px ahead and `side` px to its left.
Vec2 facing_point(float forward, float side) {
    const float c = std::cos(raider.angle), s = std::sin(raider.angle);
    return {raider.x + c * forward - s * side, raider.y + s * forward + c * side};
}

TEST_F(UnitDrawingGl, FlameJetsReachTheirLengthAheadOfTheRaider) {
    // Two jets of 100 px from (12, 16) and (14, -18): their middles burn,
    // nothing burns behind the raider or well past the jets' ends.
    for (Vec2 p : {facing_point(62, 16), facing_point(64, -18)}) EXPECT_TRUE(near_point(p.x, p.y, 2, is_flame)) << p.x;
    const Vec2 behind = facing_point(-40, 0), beyond = facing_point(160, 0);
    EXPECT_TRUE(is_background(pixel(behind.x, behind.y)));
    EXPECT_FALSE(near_point(beyond.x, beyond.y, 2, is_flame));
}

TEST_F(UnitDrawingGl, TheHookChainRunsToItsLengthTowardsTheTarget) {
    const float dx = target_at.x - raider_at.x, dy = target_at.y - raider_at.y;
    const float l = std::hypot(dx, dy);
    auto along = [&](float d) { return Vec2{raider_at.x + dx / l * d, raider_at.y + dy / l * d}; };
    for (float d : {130.0f, 180.0f, 240.0f, 295.0f}) {
        const Vec2 p = along(d);
        EXPECT_TRUE(near_point(p.x, p.y, 2, is_metal)) << d;
    }
    for (float d : {330.0f, 400.0f}) {  // past the hook's current length
        const Vec2 p = along(d);
        EXPECT_FALSE(near_point(p.x, p.y, 3, is_metal)) << d;
    }
}

}  // namespace
