// Three projectiles drawn through the real sprite batch and renderer on Mesa
// under Xvfb from the generated archive: one without animation, one in two
// colours and one cropped. The frame is written as a PNG under the build
// folder for a look by eye.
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
#include "battle/game_update.h"
#include "battle/projectiles.h"
#include "content/game_assets.h"
#include "content/game_content.h"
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

constexpr float square_x = -300, two_colour_x = 0, cropped_x = 300, full_x = 300, row_y = 60, full_y = -100;
constexpr float crop = 24;
// The flight sprite: a bright orb, drawn at its natural size.
const char* const orb_key = "vfx-magic-ball-action";

struct Rgb {
    int r, g, b;
};
Rgb pixel(float x, float y) {
    const int column = int(std::floor(x + width / 2.0f)), row = int(std::floor(height / 2.0f - y));
    const uint8_t* q = &frame[(size_t(row) * width + size_t(column)) * 4];
    return {q[0], q[1], q[2]};
}
bool is_background(Rgb c) { return std::abs(c.r - 26) <= 3 && std::abs(c.g - 31) <= 3 && std::abs(c.b - 41) <= 3; }

Projectile flying(float x, float y) {
    Projectile p;
    init_projectile(p);
    p.position[0] = x;
    p.position[1] = y;
    p.flight_animation = game_content.sprite_atlas.sprite_animations.at(orb_key);
    return p;
}

void draw_scene() {
    clear_sprite_batch(batch);
    current_batch = &batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    draw_flags = draw_flag_no_depth;
    reset_current_sprite();
    fill_rect(background, 0);
    draw_projectiles();
    SpriteBatch* batches[] = {&batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
}

class ProjectileDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        main_window = SDL_CreateWindow("projectile drawing test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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
        ASSERT_TRUE(game_content.sprite_atlas.sprite_animations.count(orb_key)) << orb_key;
        battle_seconds = 0;

        Projectile square;  // no animation
        init_projectile(square);
        square.position[0] = square_x;
        square.position[1] = row_y;
        Projectile two = flying(two_colour_x, row_y);
        two.two_colours = 1;
        const float red[4] = {1, 0.1f, 0.1f, 1}, blue[4] = {0.2f, 0.4f, 1, 1};
        std::copy(red, red + 4, two.colour_a);
        std::copy(blue, blue + 4, two.colour_b);
        Projectile cropped = flying(cropped_x, row_y);
        cropped.crop = crop;
        Projectile full = flying(full_x, full_y);  // the same sprite uncropped, for comparison
        game_state.projectiles = {square, two, cropped, full};

        scene_drawer = draw_scene;
        fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
        record_frame_commands();
        frame = read_window_pixels();
        const std::string path = std::string(QM_BUILD_DIR) + "/projectile_drawing_" + std::to_string(getpid()) + ".png";
        stbi_write_png(path.c_str(), width, height, 4, frame.data(), width * 4);
        std::printf("projectile drawing frame: %s\n", path.c_str());
        present_frame();
    }
    void SetUp() override { ASSERT_EQ(frame.size(), size_t(width) * height * 4) << "no frame was drawn"; }
};

// The leftmost and rightmost columns (relative to x) in row y that are not background.
std::pair<int, int> extent(float x, float y, int reach) {
    int left = reach + 1, right = -reach - 1;
    for (int dx = -reach; dx <= reach; ++dx)
        if (!is_background(pixel(x + float(dx), y))) left = std::min(left, dx), right = std::max(right, dx);
    return {left, right};
}

TEST_F(ProjectileDrawingGl, WithoutAnimationItIsAWhiteFourPixelSquare) {
    for (float dy : {-1.5f, 1.5f})
        for (float dx : {-1.5f, 0.5f, 1.5f}) {
            const Rgb c = pixel(square_x + dx, row_y + dy);
            EXPECT_TRUE(c.r > 240 && c.g > 240 && c.b > 240) << dx << " " << dy;
        }
    for (float d : {-3.5f, 2.5f}) {
        EXPECT_TRUE(is_background(pixel(square_x + d, row_y)));
        EXPECT_TRUE(is_background(pixel(square_x, row_y + d)));
    }
}

TEST_F(ProjectileDrawingGl, TwoColoursShowTheFirstAsRimAndTheSecondAsCore) {
    // The orb's bright head takes the second colour (blue); its dimmer tail
    // and rim only the first (red).
    int red = 0, blue = 0, other = 0;
    double red_x = 0, blue_x = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            const Rgb c = pixel(two_colour_x + float(dx), row_y + float(dy));
            if (is_background(c)) continue;
            if (c.r > c.b + 15 && c.r > c.g + 15) ++red, red_x += dx;
            else if (c.b > c.r + 60) ++blue, blue_x += dx;
            else ++other;
        }
    std::printf("two colours: %d red, %d blue, %d other pixels\n", red, blue, other);
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    // The core is the head, ahead of the glowing tail (the orb flies right).
    EXPECT_GT(blue_x / std::max(blue, 1), red_x / std::max(red, 1) + 4);
    // The single-coloured orb keeps the sprite's own colours: no such split.
    const Rgb plain = pixel(full_x, full_y);
    EXPECT_LT(std::abs(plain.r - plain.b), 60) << plain.r << " " << plain.g << " " << plain.b;
}

TEST_F(ProjectileDrawingGl, CroppingCutsTheSpritesLeftSide) {
    const auto [full_left, full_right] = extent(full_x, full_y, 60);
    const auto [left, right] = extent(cropped_x, row_y, 60);
    // The quad's left edge moves right by the crop; the sprite's own
    // transparent margin may hide the first pixels of it.
    set_sprite_frame_at_time_nine_slice(game_content.sprite_atlas.sprite_animations.at(orb_key), 0);
    const float half_width = current_sprite.size.x;
    ASSERT_GT(-half_width + crop, float(full_left)) << "the crop must cut into the visible orb";
    EXPECT_NEAR(float(left), -half_width + crop, 1.5f);
    EXPECT_NEAR(right, full_right, 1);
}

}  // namespace
