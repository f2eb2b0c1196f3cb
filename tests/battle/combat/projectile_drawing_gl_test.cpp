// Three projectiles drawn through the real sprite batch and renderer on Mesa
// under Xvfb from the generated archive: one without animation, one in two
// colours and one cropped. The frame is written as a PNG under the build
// folder for a look by eye.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/battle_clock.h"
#include "battle/combat/projectiles.h"
#include "battle_gl_frame.h"
#include "content/game_content.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

using namespace battle_gl;

SpriteBatch batch;
std::vector<uint8_t> frame;

constexpr float square_x = -300, two_colour_x = 0, cropped_x = 300, full_x = 300, row_y = 60, full_y = -100;
constexpr float crop = 24;
// The flight sprite: a bright orb, drawn at its natural size.
const char* const orb_key = "vfx-magic-ball-action";

Rgb pixel(float x, float y) { return battle_gl::pixel(frame, x, y); }

Projectile flying(float x, float y) {
    Projectile p;
    init_projectile(p);
    p.position[0] = x;
    p.position[1] = y;
    p.flight_animation = game_content.sprite_atlas.sprite_animations.at(orb_key);
    return p;
}

void draw_scene() {
    begin_frame_batch(batch);
    draw_projectiles();
    submit_frame_batch(batch);
}

class ProjectileDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(open_window("projectile drawing test"));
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

        frame = draw_frame(draw_scene, "projectile_drawing");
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
