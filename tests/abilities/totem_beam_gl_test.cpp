// Totem beams through the real draw pass, sprite batch and renderer on Mesa
// under Xvfb: four totems on the left each send the beam of one activation
// type (hit, rage, rupture, heal) to a point on the right, and a fifth totem
// far outside the view sends one whose start is moved to the view's edge.
// The frame is written as a PNG under the build folder for a look by eye.
#include <cmath>
#include <vector>

#include "abilities/totem_triggers.h"
#include "battle_gl_frame.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "state/game_state.h"

namespace {

using battle_gl::Rgb;
std::vector<uint8_t> frame;
Vec2 centre;  // the view's centre in world pixels

Rgb pixel(float x, float y) { return battle_gl::world_pixel(frame, centre, x, y); }

constexpr float totem_dx = -330, target_dx = 300;
float row_y(int type) { return 150.0f - 90.0f * float(type); }

class TotemBeamGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("totem beam test", centre));
        GameState& g = game_state;

        uint32_t totem_row = 0;
        while (game_content.unit_definitions[totem_row].kind != unit_kind_totem) ++totem_row;
        auto totem = [&](int64_t id, float x, float y) -> Unit& {
            Unit& unit = g.battle_units[id];
            unit.id = id;
            unit.kind = UnitOrTotem::totem;
            unit.definition = totem_row;
            unit.variant = int32_t(id);
            unit.x = x;
            unit.y = y;
            unit.attributes[attribute_scale].value = 1;
            return unit;
        };
        for (int type = totem_activation_hit; type <= totem_activation_heal; ++type) {
            const Unit& t = totem(type + 1, centre.x + totem_dx, centre.y + row_y(type));
            show_totem_activation(t, centre.x + target_dx, centre.y + row_y(type), type);
        }
        // Between the two upper rows, clear of them and of the HUD's bottom
        // bar, whose art covers the field's lowest 104 units (124 at the left).
        const Unit& far = totem(5, centre.x - 3000, centre.y + 110);
        show_totem_activation(far, centre.x + target_dx, centre.y + 100, totem_activation_hit);
        frame = battle_gl::draw_battle_frame("totem_beams");
    }
    void SetUp() override { ASSERT_EQ(frame.size(), size_t(battle_gl::width) * battle_gl::height * 4); }
};

// The pixel of the strongest colour in a short vertical run across the beam.
Rgb strongest_across(float x, float y) {
    Rgb best{0, 0, 0};
    for (float dy = -6; dy <= 6; dy += 1) {
        const Rgb c = pixel(x, y + dy);
        const int spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        if (spread > std::max({best.r, best.g, best.b}) - std::min({best.r, best.g, best.b})) best = c;
    }
    return best;
}

TEST_F(TotemBeamGl, EachActivationTypeHasItsColour) {
    struct Case {
        int type;
        bool (*looks_right)(Rgb);
        const char* name;
    };
    const Case cases[] = {
        {0, [](Rgb c) { return c.b > c.r + 40 && c.g > c.r + 40; }, "cyan hit"},
        {1, [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }, "red rage"},
        {2, [](Rgb c) { return c.b > c.g + 60 && c.r > c.g + 30; }, "purple rupture"},
        {3, [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 40; }, "green heal"},
    };
    for (const Case& c : cases)
        for (float along : {0.3f, 0.5f, 0.7f}) {
            const float x = centre.x + totem_dx + (target_dx - totem_dx) * along;
            const Rgb p = strongest_across(x, centre.y + row_y(c.type));
            EXPECT_TRUE(c.looks_right(p)) << c.name << " at " << along << ": " << p.r << " " << p.g << " " << p.b;
        }
}

TEST_F(TotemBeamGl, ABeamFromFarOffScreenCrossesTheViewToItsPoint) {
    // The segment from far left enters the view at its edge; the beam shows
    // across the view on the line to the target.
    const float ty = centre.y + 100, fy = centre.y + 110, fx = centre.x - 3000, tx = centre.x + target_dx;
    for (float dx : {-400.0f, 0.0f, 200.0f}) {
        const float x = centre.x + dx;
        const float y = fy + (ty - fy) * (x - fx) / (tx - fx);
        const Rgb p = strongest_across(x, y);
        EXPECT_TRUE(p.b > p.r + 40 && p.g > p.r + 40) << dx << ": " << p.r << " " << p.g << " " << p.b;
    }
}

}  // namespace
