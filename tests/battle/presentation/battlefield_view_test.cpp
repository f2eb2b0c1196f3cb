/*
 * Checks where the battle camera stands and what is derived from it: the field origin, zoom,
 * stereo pan, terrain map, cursor point and the scroll that follows the allied front, together
 * with the power of the camp units. The tests write positions and levels straight into the global
 * game state and content tables, then call the view functions, so no battle has to run. The
 * fixture resets those tables and the state around every test. Positions are mostly measured from
 * battlefield_origin, which already contains the scroll; tests that move the scroll take the field
 * centre without it first.
 */
#include "battle/presentation/battlefield_view.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "platform/app.h"
#include "platform/mouse_state.h"
#include "state/game_state.h"

namespace {

// Unit rows used here: 1 a player-side fighter, 2 an enemy, 3 an enemy that
// holds the camera 100 px before it.
struct BattlefieldView : testing::Test {
    // The tables and the state are initialised first, because the unit rows, the terrain and the
    // mode set afterwards would otherwise be overwritten. The terrain key must equal the name of
    // the map filled here, or the lookup finds no map.
    void SetUp() override {
        init_definition_tables();
        init_game_state(game_state);
        game_mode = GameMode::battle;
        game_state.ui.hud_view = hud_view_first_vendor;
        game_state.terrain_key = "om-terrain-springlands";
        TiledMap& map = game_content.terrain_maps["om-terrain-springlands"];
        map.height = 30;
        map.tileheight = 32;  // centre y 480
        define(1, unit_kind_orc_warrior, unit_tag_player_side);
        define(2, unit_kind_peasant, unit_tag_enemy);
        UnitDefinition& anchor = define(3, unit_kind_golem, unit_tag_enemy | unit_tag_boss);
        anchor.camera_anchor = 1;
        anchor.camera_offset = 100;
    }
    // Puts the globals back so that the rows and maps defined here do not reach other tests in the
    // process.
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
        game_content.terrain_maps.clear();
        game_mode = GameMode::title;
    }
    static UnitDefinition& define(uint32_t row, int32_t kind, uint32_t tags) {
        UnitDefinition& d = game_content.unit_definitions[row];
        d.kind = kind;
        d.tags = tags;
        return d;
    }
    // An id used twice returns the same unit. A radius of 0.5 puts the unit's front edge 20 px
    // ahead of its x, so a unit at g + 700 has its edge at g + 720.
    static Unit& add_unit(int64_t id, uint32_t definition, float x, float radius = 0.5f) {
        Unit& unit = game_state.battle_units[id];
        unit.id = id;
        unit.definition = definition;
        unit.x = x;
        unit.radius = radius;
        return unit;
    }
    // The field centre of the current level without the scroll.
    static double field_centre() { return battlefield_origin(false).x - game_state.front_scroll.offset; }
    // Steps at 60 per second, as the scroll depends on being called repeatedly: 0.5 s are 30 calls
    // and 10 s are 600.
    static void follow_for(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) camera_follow_front(1.0 / 60);
    }
};

TEST_F(BattlefieldView, OriginSlidesOverTheLastTwoSecondsBeforeALevelChange) {
    struct Case {
        int32_t level;
        float timer;
        int32_t delta;
        bool ease;
        double fields;  // the slide in field widths
    } cases[] = {
        {5, 1.0f, 1, false, 0.5},     // half-way through the quartic
        {5, 1.0f, -1, false, -0.5},
        {5, 1.5f, 1, false, 0.03125}, // u = 0.25: 8 u^4
        {5, 0.5f, 1, false, 0.96875}, // u = 0.75: 1 - (0.5)^4 / 2
        {5, 2.5f, 1, false, 0},       // not yet
        {5, 0.0f, 1, false, 0},
        {20, 1.0f, 1, false, 0},      // into a new zone upward: the fade covers it
        {20, 1.0f, 1, true, 0.5},
        {20, 1.0f, -1, false, -0.5},  // downward it slides
    };
    // Each case sets every field it depends on, so none inherits a value from the one before. With
    // u = 1 - timer / 2, a timer of 1.5 s gives u = 0.25, and 8 x 0.25^4 is 0.03125 of a field.
    for (const Case& c : cases) {
        game_state.zoom = 1.2f;
        game_state.current_level = c.level;
        game_state.level_change_timer = c.timer;
        game_state.level_change_delta = c.delta;
        game_state.battlefield_x = 100;
        // The same float as the stored zoom. A double 1.2 would put level 20 about 0.0009 px off,
        // nearly the whole tolerance.
        const double width = 960.0 * 1.2f;
        // Fields lie side by side and start again every 20 levels: level 5 begins four widths
        // after battlefield_x, level 20 nineteen widths after it.
        const double left = ((c.level - 1) % 20) * width + 100;
        const BattlefieldOrigin origin = battlefield_origin(c.ease);
        EXPECT_NEAR(origin.x, left + width / 2 + c.fields * width, 1e-3) << c.level << " " << c.timer << " " << c.delta;
        EXPECT_EQ(origin.y, 480);
        EXPECT_EQ(origin.depth, -10);
    }
}

TEST_F(BattlefieldView, OriginFollowsTheWarpathStartAndTheScroll) {
    game_state.current_level = 33;
    game_state.warpath_active = true;
    game_state.warpath_start_level = 22;
    game_state.front_scroll.offset = 40;
    // The start level 22 sets the place, not the current level 33: (22 - 1) % 20 = 1 field of 960,
    // then half a field and the scroll of 40. Level 33 would give twelve fields.
    EXPECT_DOUBLE_EQ(battlefield_origin(false).x, 960 + 480 + 40);
}

// The zoom is 1 up to level 80, then grows by 0.1 for each 20 levels begun, and stays at 1.6 from
// level 181 on. The cases take both sides of several steps.
TEST_F(BattlefieldView, ZoomSteps) {
    struct Case {
        int32_t max_level;
        float zoom;
    } cases[] = {{0, 1.0f},   {1, 1.0f},    {80, 1.0f},  {81, 1.1f},  {100, 1.1f},
                 {101, 1.2f}, {161, 1.5f}, {180, 1.5f}, {181, 1.6f}, {5000, 1.6f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(zoom_for_max_level(c.max_level), c.zoom) << c.max_level;
}

TEST_F(BattlefieldView, StereoPanIsTheOffsetInViewWidths) {
    // Level 3 puts the centre away from zero, so a pan measured from the world's origin would
    // fail. A full view width of 960 gives a pan of 1, so a sound at the view's edge, 480 px out,
    // is only half panned, and farther ones are held at 1.
    game_state.current_level = 3;
    const double centre = battlefield_origin(false).x;
    struct Case {
        double dx;
        double pan;
    } cases[] = {{0, 0}, {-480, -0.5}, {480, 0.5}, {-960, -1}, {-5000, -1}, {5000, 1}, {240, 0.25}};
    for (const Case& c : cases) EXPECT_NEAR(stereo_pan_for_x(float(centre + c.dx)), c.pan, 1e-6) << c.dx;
}

TEST_F(BattlefieldView, TerrainOfTheCardsViewAndTitleIsTheFirstZone) {
    // The two heights, 7 and 30, tell which map was returned.
    game_content.terrain_maps["om-terrain-wastelands"].height = 7;
    struct Case {
        GameMode mode;
        int32_t hud_view, height;
    } cases[] = {{GameMode::battle, hud_view_first_vendor, 30},
                 {GameMode::intro, hud_view_of_vendor(vendor_blacksmith), 30},
                 {GameMode::battle, hud_view_cards, 7},
                 {GameMode::title, hud_view_first_vendor, 7}};
    for (const Case& c : cases) {
        game_mode = c.mode;
        game_state.ui.hud_view = c.hud_view;
        EXPECT_EQ(current_terrain_map().height, c.height) << int32_t(c.mode) << " " << c.hud_view;
    }
    // The battle mode and a vendor view are restored first, since the title and the cards view do
    // not use terrain_key. An unknown key then gives an empty map with height 0, and its centre is
    // 0 too.
    game_mode = GameMode::battle;
    game_state.ui.hud_view = hud_view_first_vendor;
    game_state.terrain_key = "no-such-terrain";
    EXPECT_EQ(current_terrain_map().height, 0);
    EXPECT_EQ(terrain_centre_y(), 0);
}

TEST_F(BattlefieldView, CursorPointIsScaledByTheZoomAroundTheOrigin) {
    // These values describe one window and must agree. At 960 x 540 a window pixel is one virtual
    // unit.
    window_width = 960;
    window_height = 540;
    window_aspect = 960.0f / 540.0f;
    virtual_half_width = 480;
    virtual_half_height = 270;
    visible_virtual_area = {-480, -270, 960, 540};
    game_state.zoom = 1.5f;
    game_state.current_level = 2;
    const BattlefieldOrigin origin = battlefield_origin(false);
    // The mouse's y grows downwards and the world's upwards, so row 0 is 270 above the centre. The
    // zoom of 1.5 turns the corner's 480 and 270 into 720 and 405 around the origin.
    mouse_x = 960;  // top-right corner
    mouse_y = 0;
    Vec2 point = world_to_screen();
    EXPECT_NEAR(point.x, origin.x + 480 * 1.5, 1e-3);
    EXPECT_NEAR(point.y, origin.y + 270 * 1.5, 1e-3);
    mouse_x = 480;
    mouse_y = 270;
    point = world_to_screen();
    EXPECT_NEAR(point.x, origin.x, 1e-3);
    EXPECT_NEAR(point.y, origin.y, 1e-3);
}

TEST_F(BattlefieldView, WarbandPowerOfThePlacedCampUnits) {
    EXPECT_EQ(warband_power(), 0u);
    game_content.totem_definitions[4].power_cost = 3;
    game_content.totem_definitions[5].power_cost = 2;
    // For a totem the variant picks the definition whose power_cost multiplies the unit's own
    // cost: 1.5 x 3 and 1.2 x 2.
    auto add_camp = [](int64_t id, UnitOrTotem kind, int32_t variant, double cost, bool placed) {
        Unit& unit = game_state.camp_units[id];
        unit.kind = kind;
        unit.variant = variant;
        unit.placed = placed;
        unit.attributes[attribute_power_cost].value = cost;
    };
    add_camp(1, UnitOrTotem::unit, 0, 2.7, true);   // truncated: 2
    add_camp(2, UnitOrTotem::unit, 0, 9, false);    // not placed
    add_camp(3, UnitOrTotem::totem, 4, 1.5, true);   // 4.5 rounds away from zero: 5
    add_camp(4, UnitOrTotem::totem, 5, 1.2, true);   // 2.4: 2
    add_camp(5, UnitOrTotem::totem, 99, 7, true);    // no such totem kind
    // Each unit's share is made whole before it is added: 2 + 5 + 2.
    EXPECT_EQ(warband_power(), 9u);
}

TEST_F(BattlefieldView, FrontScrollKeepsTheAlliedFrontEdgeInsideTheView) {
    game_state.current_level = 1;
    // Taken before the camera moves; the unit positions and later expectations use it as the fixed
    // zero.
    const double g = field_centre();
    add_unit(1, 1, float(g + 700), 0.5f);  // front edge at g + 720: beyond the right edge
    add_unit(2, 2, float(g + 900));
    follow_for(0.5);
    // The edge stays 35 px inside the view's right edge at every step.
    const double right_edge = battlefield_origin(false).x + 480;
    // This needs a scroll of at least 720 + 35 - 480 = 275 px after only half a second.
    EXPECT_LE(g + 720, right_edge - 35 + 1e-3);
    EXPECT_GT(game_state.front_scroll.offset, 0);
    // Once settled the scroll is 700 - 115.2 = 584.8 px, well beyond what the edge margin asks
    // for.
    follow_for(10);
    // Settled 0.12 W behind the allies' lead.
    EXPECT_NEAR(game_state.front_scroll.offset, 700 - 0.12 * 960, 0.5);
}

TEST_F(BattlefieldView, FrontScrollGoesBackWhenTheFrontFallsBehind) {
    game_state.current_level = 1;
    game_state.front_scroll.offset = 300;
    const double g = field_centre();
    add_unit(1, 1, float(g - 400), 0.5f);  // front edge at g - 380: left of the view
    // The scroll has to come back from 300 to 480 - 35 - 380 = 65 px and stay there.
    follow_for(10);
    // Front edge 35 px inside the left edge.
    EXPECT_NEAR(battlefield_origin(false).x - 480 + 35, g - 380, 0.5);
}

TEST_F(BattlefieldView, FrontScrollIsNeverNegativeWhileAUnitEnters) {
    game_state.current_level = 1;
    game_state.front_scroll.offset = 200;
    const double g = field_centre();
    Unit& walker = add_unit(1, 1, float(g - 2000), 0.5f);
    walker.entering = true;
    // Checked at every step, because a scroll that dips below zero and recovers would pass a check
    // at the end.
    for (int i = 0; i < 600; ++i) {
        camera_follow_front(1.0 / 60);
        ASSERT_GE(game_state.front_scroll.offset, 0) << i;
    }
    EXPECT_NEAR(game_state.front_scroll.offset, 0, 0.01);
    // Only the flag changes, not the position, so the negative scroll that follows comes from the
    // unit no longer entering.
    walker.entering = false;
    follow_for(10);
    EXPECT_LT(game_state.front_scroll.offset, -100);
}

TEST_F(BattlefieldView, FrontScrollStopsAtTheMarginOfAnAnchoredUnit) {
    game_state.current_level = 1;
    const double g = field_centre();
    add_unit(1, 1, float(g + 1500), 0.5f);
    add_unit(2, 3, float(g + 1000));  // anchored: hi = 1000 - 100 - 480 = 420
    // The ally alone would draw the scroll to 1500 - 115.2 = 1384.8 px. The limit must hold at
    // each step, without overshoot, and the scroll must come to rest on it.
    for (int i = 0; i < 600; ++i) {
        camera_follow_front(1.0 / 60);
        ASSERT_LE(game_state.front_scroll.offset, 420 + 1e-3) << i;
    }
    EXPECT_NEAR(game_state.front_scroll.offset, 420, 1e-3);
}

TEST_F(BattlefieldView, FrontScrollIgnoresUnitsThatAreNotLive) {
    game_state.current_level = 1;
    game_state.front_scroll.offset = 50;
    const double g = field_centre();
    // Each unit differs from a live ally in one respect only. Any of them, if counted, would move
    // the scroll; with no live ally it stays at exactly 50 and does not drift back to 0.
    add_unit(1, 1, float(g + 900)).dying = true;
    add_unit(2, 1, float(g + 900)).alive = false;
    add_unit(3, 1, float(g + 900)).kind = UnitOrTotem::totem;
    follow_for(2);
    EXPECT_EQ(game_state.front_scroll.offset, 50);
}

}  // namespace
