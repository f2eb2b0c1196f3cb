// The base camp's picture recorded without a GPU, against made-up animations
// told apart by their texture coordinates.
#include "ui/camp/camp_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "batch_quads.h"
#include "battle/units/path_movers.h"
#include "camp_fixture.h"
#include "platform/app.h"
#include "platform/mouse_state.h"
#include "progression/progression_services.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"

namespace {

// Builds a one-frame animation whose u coordinate serves as a name tag: it ends up in the recorded
// quads, so a test can tell which animation was drawn. The loop is exactly as long as its single
// frame, so the same frame shows at whatever time it is drawn.
SpriteAnimation made_up(float u, uint32_t w = 40, uint32_t h = 40) {
    SpriteAnimation a;
    SpriteFrame f;
    f.uv = {u, 0, 0.5f, 0.5f};
    f.duration = 100;
    a.frames.push_back(f);
    a.loop_length = 100;
    a.width = w;
    a.height = h;
    return a;
}

struct CampDrawing : CampFixture {
    SpriteBatch batch;
    void SetUp() override {
        CampFixture::SetUp();
        auto& library = game_content.sprite_atlas.sprite_animations;
        // The library is emptied first, so a quad can take its picture only from the animations
        // listed here and each tag stays unambiguous.
        library.clear();
        library["rocks-1"] = made_up(100, 30, 20);
        library["rocks-2"] = made_up(101, 30, 20);
        library["building-barracks-inactive"] = made_up(200, 64, 64);
        library["building-barracks-active"] = made_up(201, 64, 64);
        library["hp-bar-friend-empty"] = made_up(300, 40, 6);
        library["hp-bar-friend-full"] = made_up(301, 40, 6);
        library["unit-orc-walk"] = made_up(400);
        game_content.unit_definitions[0].sprite_key = "unit-orc";
        // Half extents of 480 x 270 in a 960 x 540 window make one window pixel one drawing unit,
        // which is why the tests turn a camp y into a mouse y with 540 - y alone.
        virtual_half_width = 480;
        virtual_half_height = 270;
        window_width = 960;
        window_height = 540;
        window_aspect = 960.0f / 540.0f;
    }
    void TearDown() override {
        game_content.sprite_atlas.sprite_animations.clear();
        current_batch = nullptr;
        CampFixture::TearDown();
    }
    // Runs one painter against a fresh batch and returns its quads by value, so two recordings in
    // a test can be compared without the second adding to the first. The batch must be current and
    // the texture slots and flags reset before the painter runs.
    std::vector<Quad> record(void (*painter)()) {
        clear_sprite_batch(batch);
        current_batch = &batch;
        bound_textures.assign(3, 0u);
        draw_flags = 0;
        painter();
        current_batch = nullptr;
        return quads(batch);
    }
    // Exact float comparison works here because the tags are whole numbers, which a float holds
    // without rounding.
    static std::vector<Quad> with_u(const std::vector<Quad>& all, float u) {
        std::vector<Quad> out;
        for (const Quad& q : all)
            if (q.u == u) out.push_back(q);
        return out;
    }
};

}  // namespace

// The rocks fill the part of the field, from y 135 to 505, that the strip does not cover. At zoom
// 1 the strip is 231.25 of those 370 px tall, which leaves about 69 px on either side.
TEST_F(CampDrawing, RocksFillTheStripColumnTheZoomLeavesEmpty) {
    const Rect strip = formation_strip();
    const std::vector<Quad> quads = record(draw_base_camp);
    int below = 0, above = 0;
    for (const Quad& q : quads) {
        if (q.u != 100 && q.u != 101) continue;
        EXPECT_GE(q.cx(), strip_left);
        EXPECT_LE(q.cx(), strip_left + strip_width);
        if (q.cy() >= 135 && q.cy() <= strip.y)
            ++below;
        else if (q.cy() >= strip.y + strip.h && q.cy() <= 505)
            ++above;
        else
            ADD_FAILURE() << "a rock at y " << q.cy();
    }
    EXPECT_EQ(below, 5 * 6);  // 170 px: 5 columns; 69 px: 6 rows
    EXPECT_EQ(above, 5 * 6);

    // At zoom 1.6 the strip is the full 370 px tall, so no gap is left and neither rock picture
    // may appear.
    game_state.zoom = 1.6f;
    for (const Quad& q : record(draw_base_camp)) EXPECT_TRUE(q.u != 100 && q.u != 101);
}

// An elapsed time of exactly 0.5 still shows the idle building without a bar. Past that the active
// picture replaces the idle one and the bar appears.
TEST_F(CampDrawing, ABuildingShowsItsTrainingOnlyAfterHalfASecond) {
    BuildingQueue& queue = game_state.building_queues[camp_building_barracks];
    queue.unit_ids = {77};
    queue.duration = 2.0;
    queue.elapsed = 0.5;
    std::vector<Quad> quads = record(draw_base_camp);
    EXPECT_EQ(with_u(quads, 200).size(), 1u);
    EXPECT_TRUE(with_u(quads, 201).empty());
    EXPECT_TRUE(with_u(quads, 300).empty() && with_u(quads, 301).empty());

    queue.elapsed = 0.8;
    quads = record(draw_base_camp);
    EXPECT_TRUE(with_u(quads, 200).empty());
    // The size is asserted before the element is read, since indexing an empty vector is
    // undefined; a failed ASSERT leaves the test at once.
    ASSERT_EQ(with_u(quads, 201).size(), 1u);
    const Quad building = with_u(quads, 201)[0];
    EXPECT_FLOAT_EQ(building.x0, 9);
    EXPECT_FLOAT_EQ(building.y0, 259);
    ASSERT_EQ(with_u(quads, 300).size(), 1u);
    ASSERT_EQ(with_u(quads, 301).size(), 1u);
    const Quad empty = with_u(quads, 300)[0], full = with_u(quads, 301)[0];
    // The empty bar is centred on x 89, so it starts half its 40 px width to the left, at 69, and
    // 30 above y 334.
    EXPECT_FLOAT_EQ(empty.x0, 89 - 20);
    EXPECT_FLOAT_EQ(empty.y0, 334 + 30);
    EXPECT_FLOAT_EQ(empty.x1 - empty.x0, 40);
    // The full bar is cut to the trained share: (0.8 - 0.5) / (2.0 - 0.5) is 0.2, so 8 of its 40
    // px show.
    EXPECT_NEAR(full.x1 - full.x0, 40 * 0.3 / 1.5, 1e-3);  // 0.3 s of the 1.5 s after the first half second
}

// The scale holds at 1 up to progress 0.3, falls to 0.5 at 0.7 and ends at 0.625, the size at
// which the unit then stands in the camp, so arriving causes no jump in size.
TEST_F(CampDrawing, AWalkingUnitShrinksAndComesOutFromBehindTheOverhang) {
    EXPECT_FLOAT_EQ(camp_path_scale(0), 1.0f);
    EXPECT_FLOAT_EQ(camp_path_scale(0.3f), 1.0f);
    EXPECT_FLOAT_EQ(camp_path_scale(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(camp_path_scale(0.7f), 0.5f);
    EXPECT_FLOAT_EQ(camp_path_scale(1.0f), 0.625f);

    Unit& walker = add_camp_unit(0, 0, 0, false, false);
    update_spawn_queues(1.0);  // trained: walks its path from the barracks
    ASSERT_NE(walker.path_id, 0u);
    const PathMover& path = game_state.camp_paths.movers.at(walker.path_id);
    // The path mover keeps its own position and the test runs no step that carries it over to the
    // unit, so it is copied by hand before drawing.
    walker.x = path.x;
    walker.y = path.y;
    std::vector<Quad> body = with_u(record(draw_camp_units), 400);
    ASSERT_EQ(body.size(), 1u);
    const float door_width = body[0].x1 - body[0].x0;
    EXPECT_NEAR(body[0].z, 140 - 0.3f, 0.01);
    EXPECT_NEAR(std::hypot(walker.x - 89, walker.y - 334), 60, 30);  // the first point is by the door

    // Only the path advances here; the unit's x and y stay at the door. The move from depth 140 to
    // 190 therefore comes from the progress along the path and not from the unit's position.
    while (game_state.camp_paths.movers.at(walker.path_id).progress < 0.35f)
        update_path_movers(game_state.camp_paths, 1 / 60.0);
    body = with_u(record(draw_camp_units), 400);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_NEAR(body[0].z, 190 - 0.3f, 0.01);

    // Arrived: the camp's standing size.
    walker.path_id = 0;
    // Arrival is set by hand: no path, and in the camp. The door width was taken at scale 1, so
    // its ratio to the standing width is 1 / 0.625, or 1.6.
    walker.in_camp = true;
    body = with_u(record(draw_camp_units), 400);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_NEAR(door_width / (body[0].x1 - body[0].x0), 1 / 0.625f, 1e-3);
    EXPECT_NEAR(body[0].z, 190.5f, 0.01);
}

TEST_F(CampDrawing, TheCapWarningShowsOverTheStripAndDrawingChangesNothing) {
    add_camp_unit(1, 620, 260, true);
    add_camp_unit(1, 620, 380, true);
    Unit& heavy = add_camp_unit(2, 450, 320, false);
    heavy.selected = true;
    // The drag is written straight into the state, already held for 0.5 s, so no input code runs
    // and whatever changes afterwards would come from the drawing.
    game_state.camp_drag_active = true;
    game_state.camp_drag_time = 0.5f;
    mouse_x = 640;
    mouse_y = 540 - 320;
    game_state.save_slot = 0;
    const uint64_t before = newest_save_revision(0);
    const Rect strip = formation_strip();
    // Drawing twice shows that the first picture leaves nothing behind that would hide or double
    // the warning in the second.
    for (int i = 0; i < 2; ++i) {
        const std::vector<Quad> quads = record(draw_base_camp);
        int red = 0;
        for (const Quad& q : quads)
            if (q.colour.r == 1 && q.colour.g == 0 && q.colour.b == 0 && std::abs(q.z - 190.125f) < 1e-3) {
                ++red;
                EXPECT_FLOAT_EQ(q.x0, strip.x);
                EXPECT_FLOAT_EQ(q.y1, strip.y + strip.h);
            }
        EXPECT_EQ(red, 1);
    }
    // The first showing is remembered by the drag, never by the drawing.
    EXPECT_EQ(saves_written_after(before, 0), 0u);
    EXPECT_FALSE(game_state.warband_power_seen);

    mouse_x = 450;  // outside the strip: no warning
    // Here pure red is refused at every depth, not just at the warning's own.
    for (const Quad& q : record(draw_base_camp)) EXPECT_FALSE(q.colour.r == 1 && q.colour.g == 0 && q.colour.b == 0);
}

TEST_F(CampDrawing, BuildingTooltipsFollowTheirLocksAndTrials) {
    struct Case {
        int32_t building;
        SessionMode session_mode;
        double trials;
        const char *title, *body;
    };
    using enum SessionMode;
    // With no language loaded a key reads as itself.
    const Case cases[] = {
        {camp_building_hut, normal, 0, "hut (locked)", "hut-locked-tooltip"},
        {camp_building_hut, normal, 1, "hut", "hut-tooltip"},
        {camp_building_hut, trial, 1, "hut", "hut-tooltip-trial"},
        {camp_building_den, trial, 0, "den", "den-tooltip"},
        {camp_building_barracks, normal, 0, "barracks", "barracks-tooltip"},
    };
    // Each row sets both the session mode and the trials value, so no row depends on the one
    // before. The den and barracks rows have no trials either and still keep their plain titles:
    // that lock belongs to the hut.
    for (const Case& c : cases) {
        game_state.session_mode = c.session_mode;
        game_state.player_attributes[attribute_trials].value = c.trials;
        const CampTooltip text = building_tooltip(c.building);
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.body, c.body);
    }
}
