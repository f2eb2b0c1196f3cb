// The portal of the timed arrival, drawn through the real sprite batch and
// renderer: invisible before the summoners show, fading in over the
// countdown and out again in its last second.
#include "game/level_flow.h"

#include "battle_gl_frame.h"
#include "game/game_update.h"
#include "state/game_state.h"

namespace {

struct Portal {
    float x;
    float countdown;
};
// Left to right: not yet visible, half faded in, fully in, half faded out.
constexpr Portal portals[] = {{-360, 6.0f}, {-120, 3.35f}, {120, 1.0f}, {360, 0.5f}};
SpriteBatch batch;
std::vector<uint8_t> frame;

void draw_portals() {
    battle_gl::begin_frame_batch(batch);
    for (const Portal& portal : portals) {
        game_state.arrival.arrival_countdown = portal.countdown;
        game_state.arrival.x = portal.x;
        game_state.arrival.y = 0;
        draw_arrival_portal();
    }
    battle_gl::submit_frame_batch(batch);
}

// How far a square of 60 px around the point lies from the background, on
// average over its pixels and channels.
double distance_from_background(float x) {
    double sum = 0;
    int n = 0;
    for (float dy = -30; dy < 30; dy += 2)
        for (float dx = -30; dx < 30; dx += 2) {
            const battle_gl::Rgb c = battle_gl::pixel(frame, x + dx, dy);
            sum += std::abs(c.r - 26) + std::abs(c.g - 31) + std::abs(c.b - 41);
            ++n;
        }
    return sum / n;
}

class ArrivalPortalGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_window("arrival portal test"));
        battle_seconds = 0.4;
        frame = battle_gl::draw_frame(draw_portals, "arrival_portal");
    }
};

TEST_F(ArrivalPortalGl, FadesInOverTheCountdownAndOutAtItsEnd) {
    ASSERT_EQ(frame.size(), size_t(battle_gl::width) * battle_gl::height * 4);
    EXPECT_EQ(arrival_portal_alpha(6.0f), 0.0f);
    EXPECT_FLOAT_EQ(arrival_portal_alpha(3.35f), 0.5f);
    EXPECT_FLOAT_EQ(arrival_portal_alpha(0.5f), 0.5f);

    const double hidden = distance_from_background(-360), fading_in = distance_from_background(-120);
    const double full = distance_from_background(120), fading_out = distance_from_background(360);
    EXPECT_LT(hidden, 1.0);
    EXPECT_GT(full, 20.0);
    // Half the alpha gives about half the change over the background.
    EXPECT_NEAR(fading_in / full, 0.5, 0.15);
    EXPECT_NEAR(fading_out, fading_in, 1.0);
}

}  // namespace
