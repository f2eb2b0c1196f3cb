// The base camp and the title screen through the real draw pass, sprite
// batch and renderer on Mesa under Xvfb, from the generated archive. The
// camp frame holds the buildings (the barracks training), placed units with
// their rings, a unit walking out of the barracks, a held unit with its flag
// and dashed line over a full strip (the red power-cap warning), the temple
// ring and the rocks; the title frame holds the scrolled terrain with its
// walkers. Both are written as PNGs under the build folder for a look by eye.
#include <cmath>
#include <string>
#include <vector>

#include "ui/menus/title_screen_units.h"
#include "battle/battle_clock.h"
#include "battle/camp/base_camp.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "battle_gl_frame.h"
#include "camp_fixture.h"
#include "content/unit_definitions.h"
#include "platform/frame_driver.h"
#include "platform/localisation.h"
#include "platform/mouse_state.h"
#include "platform/virtual_coords.h"
#include "progression/cards.h"
#include "ui/camp/camp_input.h"
#include "ui/ui_root.h"

namespace {

using battle_gl::Rgb;
std::vector<uint8_t> empty_camp, camp, empty_title, title;
Vec2 title_walker;  // a title unit's world position

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
// Camp pixels are the window's drawing points shifted by the view centre.
Rgb camp_pixel(const std::vector<uint8_t>& frame, float x, float y) { return battle_gl::pixel(frame, x - 480, y - 270); }
template <typename Test>
int count_in(const std::vector<uint8_t>& frame, Rect box, Test test) {
    int n = 0;
    for (float y = box.y; y < box.y + box.h; y += 1)
        for (float x = box.x; x < box.x + box.w; x += 1) n += test(x, y, camp_pixel(frame, x, y));
    return n;
}

class CampFrameGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_window("camp frame test"));
        updates_per_frame = 0;
        last_update_of_frame = true;
        build_unit_definitions();
        load_languages();
        current_language_code = "en-US";
        set_language();
        visible_virtual_area = visible_virtual_rect();
        ui_test_screen = nullptr;  // the interface is not part of these pictures
        GameState& g = game_state;
        reset_player_attribute_bases(g.player_attributes);
        g.player_attributes[attribute_temple_in_portal].value = 1;
        g.camp_world = create_physics_world();
        build_field_collision();
        battle_seconds = 0.5;

        game_mode = GameMode::battle;
        g.ui.hud_view = hud_view_cards;
        g.camera_position[0] = 480;
        g.camera_position[1] = 270;
        g.camera_depth = -10;
        mouse_x = 20;  // over nothing
        mouse_y = 520;
        empty_camp = battle_gl::draw_battle_frame("camp_frame_empty");

        // The formation: two placed units that take the whole cap.
        CampFixture::add_camp_unit(0, 600, 260, true);
        CampFixture::add_camp_unit(4, 670, 360, true);
        update_formation();
        g.player_attributes[attribute_power].value = double(warband_power());
        // Waiting beside the strip; the first is held over the strip.
        Unit& held = CampFixture::add_camp_unit(0, 420, 300, false);
        CampFixture::add_camp_unit(8, 470, 380, false);
        held.selected = true;
        g.camp_drag_active = true;
        g.camp_drag_time = 0.5f;
        mouse_x = 640;
        mouse_y = 540 - 250;
        held.destination[0] = 550;
        held.destination[1] = 250;
        // One walks out of the barracks, a second one trains in the den.
        Card walker;
        init_card(walker);
        walker.definition = 0;
        spawn_camp_unit(add_warband_card(g.warband, walker));
        update_spawn_queues(2.0);
        const int64_t walker_id = g.camp_units.rbegin()->first;
        for (int i = 0; i < 150; ++i) update_path_movers(g.camp_paths, 1 / 60.0);
        Unit& w = g.camp_units.at(walker_id);
        const PathMover* path = find_path_mover(g.camp_paths, w.path_id);
        ASSERT_NE(path, nullptr);
        w.x = path->x;
        w.y = path->y;
        w.angle = path->heading;
        g.building_queues[camp_building_den].unit_ids = {999};
        g.building_queues[camp_building_den].elapsed = 1.2;
        g.building_queues[camp_building_den].duration = 2.0;
        g.ui.selected_building = SelectedBuilding::temple;  // the temple
        camp = battle_gl::draw_battle_frame("camp_frame");

        // The title screen with its walkers.
        game_mode = GameMode::title;
        g.ui.hud_view = hud_view_first_vendor;
        title_scroll_x = 200;
        g.camera_position[0] = title_scroll_x;
        g.camera_position[1] = float(terrain_centre_y());
        g.camera_depth = -10;
        empty_title = battle_gl::draw_battle_frame("title_frame_empty");
        for (int i = 0; i < 40; ++i) update_title_screen_units(0.5);
        g.camera_position[0] = title_scroll_x;
        for (const auto& [id, unit] : title_units)
            if (std::abs(unit.x - title_scroll_x) < 400 && std::abs(unit.y - g.camera_position[1]) < 220) {
                title_walker = {unit.x, unit.y};
                break;
            }
        title = battle_gl::draw_battle_frame("title_frame");
    }
    static void TearDownTestSuite() {
        for (auto& [id, unit] : game_state.camp_units) destroy_unit_body(game_state.camp_world, unit);
        game_state.camp_units.clear();
        destroy_physics_worlds();
    }
    void SetUp() override { ASSERT_FALSE(camp.empty() || title.empty()) << "no frame was drawn"; }
};

}  // namespace

TEST_F(CampFrameGl, TheFullStripGlowsRedUnderTheHeldUnit) {
    const Rect strip = formation_strip();
    // A spot of the strip away from the units and the text.
    const Rect patch{700, strip.y + 8, 16, 16};
    const int redder = count_in(camp, patch, [](float x, float y, Rgb c) {
        const Rgb before = camp_pixel(empty_camp, x, y);
        return c.r >= before.r && c.g + 15 < before.g && c.b + 15 < before.b;
    });
    EXPECT_GT(redder, 200);
    // Left of the strip the ground is untouched by the warning.
    const int outside = count_in(camp, {520, strip.y + 8, 16, 16}, [](float x, float y, Rgb c) {
        return difference(c, camp_pixel(empty_camp, x, y)) > 20;
    });
    EXPECT_LT(outside, 20);
}

TEST_F(CampFrameGl, TheChosenTempleHasAGreenRing) {
    // The ring's right and left ends beside the temple sprite.
    int green = 0;
    for (float x : {431.0f - 85, 431.0f + 78})
        green += count_in(camp, {x, 150, 8, 20}, [](float, float, Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; });
    EXPECT_GT(green, 10);
}

TEST_F(CampFrameGl, UnitsStandWhereTheCampPutsThem) {
    for (const auto& [id, unit] : game_state.camp_units) {
        const int changed = count_in(camp, {unit.x - 6, unit.y - 6, 12, 12}, [](float x, float y, Rgb c) {
            return difference(c, camp_pixel(empty_camp, x, y)) > 30;
        });
        EXPECT_GT(changed, 30) << "unit " << id << " at " << unit.x << ", " << unit.y;
    }
}

TEST_F(CampFrameGl, TheTitleScreenShowsItsWalkers) {
    ASSERT_FALSE(title_units.empty());
    ASSERT_NE(title_walker.x, 0.0f) << "no walker in view";
    const float cx = game_state.camera_position[0], cy = game_state.camera_position[1];
    int changed = 0;
    for (float dy = -6; dy <= 6; dy += 1)
        for (float dx = -6; dx <= 6; dx += 1) {
            const float x = title_walker.x - cx + dx, y = title_walker.y - cy + dy;
            changed += difference(battle_gl::pixel(title, x, y), battle_gl::pixel(empty_title, x, y)) > 30;
        }
    EXPECT_GT(changed, 30);
}
