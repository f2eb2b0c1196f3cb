// How a chest reads to a player, through the game's draw pass and renderer on
// Mesa under Xvfb: an opened chest on the ground shows open beside a closed
// one. The frame is written as a PNG under the build folder for a look by eye.
#include <cmath>
#include <vector>

#include "abilities/chests.h"
#include "state/game_state.h"
#include "battle_gl_frame.h"

namespace {

// A chest on the ground after it has opened looks open: the lid up and gold
// inside, unlike the closed chest falling beside it.
TEST(ChestLooks, AnOpenedChestShowsOpen) {
    Vec2 centre;
    ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("chest looks test", centre));
    Chest closed;
    closed.position[0] = centre.x - 100;
    closed.position[1] = centre.y;
    closed.scale = 3;
    Chest opened = closed;
    opened.position[0] = centre.x + 100;
    opened.landed = opened.opened = true;
    opened.time_landed = 1.0f;
    game_state.chests = {closed, opened};
    const std::vector<uint8_t> frame = battle_gl::draw_battle_frame("battle_chests");
    // Compare the two chests pixel by pixel over their boxes (40 x 32 at
    // three times their size, centred on their places).
    int differing = 0, gold_above_rim_open = 0, gold_above_rim_closed = 0;
    for (int dy = -48; dy < 48; ++dy)
        for (int dx = -60; dx < 60; ++dx) {
            const battle_gl::Rgb a = battle_gl::pixel(frame, float(dx - 100), float(dy));
            const battle_gl::Rgb b = battle_gl::pixel(frame, float(dx + 100), float(dy));
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
            // Bright yellow in the top part of the box: coins in the open chest.
            if (dy > 0) {
                gold_above_rim_closed += a.r > 200 && a.g > 160 && a.b < 120;
                gold_above_rim_open += b.r > 200 && b.g > 160 && b.b < 120;
            }
        }
    EXPECT_GT(differing, 1000);
    EXPECT_GT(gold_above_rim_open, gold_above_rim_closed + 200);
}

}  // namespace
