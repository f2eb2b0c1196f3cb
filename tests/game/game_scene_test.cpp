// The battlefield draw pass recorded without a GPU, against a small atlas
// of made-up animations whose frames are told apart by their texture
// coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "abilities/spells.h"
#include "batch_quads.h"
#include "content/game_content.h"
#include "content/totem_definitions.h"
#include "content/trial_definitions.h"
#include "content/unit_definitions.h"
#include "game/game_scene.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

namespace {

// These are indices into game_content.unit_definitions, so they mean something only after
// build_unit_definitions has run, which SetUp does first.
constexpr uint32_t archer = 14, wizard = 18, knight = 16, orc = 0;

// An animation of `frames` frames of 100 ms whose frame i has u = base + i.
SpriteAnimation made_up(size_t frames, float base, uint32_t w = 40, uint32_t h = 40) {
    SpriteAnimation a;
    for (size_t i = 0; i < frames; ++i) {
        SpriteFrame f;
        // The whole part of u names both animation and frame: with base 200, a quad at u 203 shows
        // the fourth death frame. A frame is 0.5 wide, so its right edge stays below the next
        // frame's u.
        f.uv = {base + float(i), 0, 0.5f, 0.5f};
        f.duration = 100;
        a.frames.push_back(f);
    }
    // This has to equal the sum of the frame durations, in ms: four frames of 100 give 400.
    a.loop_length = uint32_t(frames * 100);
    a.width = w;
    a.height = h;
    return a;
}

// The fixture fills the global content and state that the draw pass reads, so each test starts
// from the same small world. Tests of single draw functions read their quads from `batch`, while
// those that record a whole scene read game_scene_batch().
class GameScene : public ::testing::Test {
protected:
    SpriteBatch batch;
    void SetUp() override {
        build_unit_definitions();
        game_state = GameState{};
        game_mode = GameMode::battle;
        battle_seconds = 0;
        virtual_half_width = 480;
        virtual_half_height = 270;
        // The area is the corner at minus the two half extents above, then the full width and
        // height: 2 x 480 = 960 and 2 x 270 = 540. Change the three together.
        visible_virtual_area = {-480, -270, 960, 540};
        auto& library = game_content.sprite_atlas.sprite_animations;
        library.clear();
        // The bases lie further apart than any animation here has frames, so no two animations
        // share a u value. A new entry needs a free range of its own.
        library["unit-circle"] = made_up(1, 900);
        library["unit-archer_skin0-walk"] = made_up(4, 100);
        library["unit-archer_skin0-death"] = made_up(4, 200);
        library["unit-archer_skin0-hit"] = made_up(2, 300);
        library["hp-bar-friend-full"] = made_up(1, 500, 40, 6);
        library["hp-bar-friend-empty"] = made_up(1, 510, 40, 6);
        library["hp-bar-enemy-full"] = made_up(1, 520, 40, 6);
        library["hp-bar-enemy-empty"] = made_up(1, 530, 40, 6);
        library["wip"] = made_up(1, 700);
        // A 3 x 2 terrain: cell (row, column) has u = 10 x row + column.
        TiledMap map;
        map.width = 3, map.height = 2, map.tilewidth = map.tileheight = 40;
        TiledLayer layer;
        layer.width = 3, layer.height = 2;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                TiledCell cell;
                // A cell is 0.25 wide in the texture, and that width is also the step of one
                // animation frame in the tile test below.
                cell.uv[0] = float(10 * r + c), cell.uv[2] = 0.25f, cell.uv[3] = 0.25f;
                layer.cells.push_back(cell);
            }
        map.layers.push_back(layer);
        game_content.terrain_maps.clear();
        game_content.terrain_maps["om-terrain-wastelands"] = map;
        game_state.terrain_key = "om-terrain-wastelands";
        current_batch = &batch;
    }
    void TearDown() override {
        // The batch is a member and dies with the fixture, so the global pointer must not outlive
        // it.
        current_batch = nullptr;
        game_content.sprite_atlas.sprite_animations.clear();
        game_content.terrain_maps.clear();
        game_mode = GameMode::title;
    }
    // A living unit at full health and scale 1. Its id is fixed at 1, so a test that needs two
    // units on the field must give the second another id.
    Unit unit_of(uint32_t definition, float x = 0, float y = 0) {
        Unit u;
        u.id = 1;
        u.definition = definition;
        u.x = x, u.y = y;
        u.attributes[attribute_health].value = 100;
        u.health = 100;
        u.attributes[attribute_scale].value = 1;
        return u;
    }
};

TEST_F(GameScene, ThePrestigeViewAndTheIntroShowNoTerrainOrUnits) {
    game_state.battle_units[1] = unit_of(archer);
    // Counts quads by depth: terrain lies around z 200 and bodies around 150. Interface quads are
    // passed over first, so one at a similar depth can't be counted as scene.
    auto scene_quads = [] {
        record_game_scene();
        int terrain = 0, units = 0;
        for (const Quad& q : quads(game_scene_batch())) {
            if (q.flags & draw_flag_interface) continue;
            terrain += q.z >= 199 && q.z <= 201;
            units += q.z > 149 && q.z < 151;
        }
        return std::pair{terrain, units};
    };
    game_state.ui.hud_view = hud_view_prestige;
    EXPECT_EQ(scene_quads(), std::pair(0, 0));
    game_mode = GameMode::intro;
    EXPECT_EQ(scene_quads(), std::pair(0, 0));
    game_mode = GameMode::battle;
    game_state.ui.hud_view = hud_view_first_vendor;
    auto [terrain, units] = scene_quads();
    EXPECT_GT(terrain, 0);
    EXPECT_EQ(units, 1);
    game_mode = GameMode::title;  // the title: terrain, no battle units
    // The two names are bound to the members of a pair, not to constants, so std::tie can assign
    // the new counts to them.
    std::tie(terrain, units) = scene_quads();
    EXPECT_GT(terrain, 0);
    EXPECT_EQ(units, 0);
}

TEST_F(GameScene, ColumnsWrapRowsOutsideDrawNothingAndAnimatedCellsStep) {
    const TiledLayer& layer = game_content.terrain_maps["om-terrain-wastelands"].layers[0];
    // The four numbers after the depth are first column, first row, end column and end row, with
    // the ends excluded, so this asks for the one cell at column -1, row 0. Its texture wraps to
    // column 2, but its place does not: x0 is -1 x 40 = -40.
    draw_tile_layer(layer, 200, -1, 0, 0, 1, false, 0);
    std::vector<Quad> q = quads(batch);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].u, 2);  // column -1 is the last column
    EXPECT_FLOAT_EQ(q[0].x0, -40);
    clear_sprite_batch(batch);
    // The map has rows 0 and 1. These calls ask for rows -3 to -1 and 2 to 4, right up to both
    // edges, so an off-by-one in the row limits would draw something.
    draw_tile_layer(layer, 200, 0, -3, 3, 0, false, 0);
    draw_tile_layer(layer, 200, 0, 2, 3, 5, false, 0);
    EXPECT_EQ(batch.vertex_count, 0u);

    // Three frames stepping one tile right: looping and ping-pong.
    TiledLayer animated = layer;
    for (TiledCell& cell : animated.cells) cell.tile.animation_frame_count = 3, cell.tile.animation_offset_x = 1;
    struct Case {
        bool ping_pong;
        double t;
        float frame;
    };
    // The times lie just past multiples of 0.15 s, the step they fit. At 0.46 three steps have
    // passed: looping is back at frame 0, while ping-pong runs 0, 1, 2, 1 and shows frame 1. At
    // 0.61 it has come back to 0.
    for (Case c : {Case{false, 0.16, 1}, Case{false, 0.46, 0}, Case{true, 0.31, 2}, Case{true, 0.46, 1}, Case{true, 0.61, 0}}) {
        for (TiledCell& cell : animated.cells) cell.tile.animation_ping_pong = c.ping_pong;
        battle_seconds = c.t;
        clear_sprite_batch(batch);
        draw_tile_layer(animated, 200, 0, 0, 1, 1, false, 0);
        q = quads(batch);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].u, c.frame * 0.25f, 1e-5) << c.ping_pong << " " << c.t;
    }
}

TEST_F(GameScene, SkinnedKeysChangeEveryEightyLevels) {
    struct Case {
        uint32_t definition;
        int32_t group;
        const char* key;
    };
    // The archer's skin changes between groups 20 and 21, so both sides of that edge are tried.
    // Group 0 must still give skin 0.
    for (Case c : {Case{archer, 20, "unit-archer_skin0"}, Case{archer, 21, "unit-archer_skin1"},
                   Case{wizard, 0, "unit-wizard_skin0"}, Case{knight, 41, "unit-knight_skin1"}}) {
        Unit u = unit_of(c.definition);
        u.group = c.group;
        EXPECT_EQ(unit_sprite_key(u), c.key) << c.definition << " " << c.group;
    }
    // The orc has no skins, so its key comes straight from the definition with no suffix.
    EXPECT_EQ(unit_sprite_key(unit_of(orc)), game_content.unit_definitions[orc].sprite_key);
}

TEST_F(GameScene, UnseenSelectedDeadAndPoselessUnits) {
    Unit u = unit_of(archer);
    u.visible = false;
    u.selected = true;
    draw_unit(u, true, 1, 150, 176, 163);
    EXPECT_EQ(batch.vertex_count, 0u);

    // Selected and hovered: the opaque green circle behind the body.
    u.visible = true;
    u.highlighted = true;
    // The second argument is false here, which leaves out the health bar: the two quads are the
    // circle, recorded first, and the body.
    draw_unit(u, false, 1, 150, 176, 163);
    std::vector<Quad> q = quads(batch);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].z, 163);
    EXPECT_EQ(q[0].colour.g, 1);
    EXPECT_EQ(q[0].colour.r, 0);
    EXPECT_EQ(q[0].colour.a, 1);

    // Dead: the death pose from frame 0, holding the last, fading in its last 4 s.
    struct Case {
        float clock, timer, frame, alpha;
        bool fading;
    };
    // battle_seconds is 0, so random_phase alone is the pose's clock. 0.15 s is 150 ms, in frame
    // 1. At 9 s a looping pose would show frame 2 (9000 mod 400 = 200), so frame 3 proves that the
    // last one is held. A timer of 2 out of the 4 s fade gives alpha 0.5.
    for (Case c : {Case{0, 6, 0, 1, false}, Case{0.15f, 6, 1, 1, false}, Case{9, 2, 3, 0.5f, true}}) {
        Unit dead = unit_of(archer);
        dead.alive = false;
        dead.random_phase = c.clock;
        dead.despawn_timers.death = c.timer;
        clear_sprite_batch(batch);
        draw_unit(dead, true, 1, 150, 176, 163);
        q = quads(batch);
        ASSERT_EQ(q.size(), 1u) << "no bar for the dead";
        EXPECT_FLOAT_EQ(q[0].u, 200 + c.frame) << c.clock;
        // Larger z is further back: a corpse lies behind living bodies at 150 and the circle at
        // 163, but in front of the terrain near 200.
        EXPECT_FLOAT_EQ(q[0].z, 175);
        EXPECT_FLOAT_EQ(q[0].colour.a, c.alpha);
        EXPECT_EQ((q[0].flags & draw_flag_fading_corpse) != 0, c.fading);
    }

    // No "-attack" animation: the lookup leaves an empty entry and nothing is drawn.
    Unit attacking = unit_of(archer);
    attacking.in_attack_range = true;
    attacking.attack_period = 1;
    clear_sprite_batch(batch);
    draw_unit_body(attacking, false, 1, 150, 176);
    EXPECT_EQ(batch.vertex_count, 0u);
    // The key exists because the lookup itself added it, which shows that the attack pose was
    // asked for and that the empty batch has no other cause.
    EXPECT_TRUE(game_content.sprite_atlas.sprite_animations.count("unit-archer_skin0-attack"));
}

TEST_F(GameScene, UnfinishedOrMissingTotemsShowTheWipSprite) {
    build_totem_definitions();
    Unit totem = unit_of(orc);
    totem.kind = UnitOrTotem::totem;
    for (int32_t variant : {totem_wolf, totem_jade_snake}) {
        // A key must be present, so that the fallback comes from the missing picture or the flag
        // and not from an empty definition.
        ASSERT_FALSE(game_content.totem_definitions[size_t(variant)].key.empty());
        if (variant == totem_jade_snake) game_content.totem_definitions[totem_jade_snake].work_in_progress = 1;
        totem.variant = variant;
        clear_sprite_batch(batch);
        draw_totem_unit(totem, 150);
        std::vector<Quad> q = quads(batch);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_FLOAT_EQ(q[0].u, 700) << variant;
    }
    // Once an animation named by the key plus "-avatar" exists, it replaces the fallback.
    game_content.sprite_atlas.sprite_animations[game_content.totem_definitions[0].key + "-avatar"] = made_up(1, 800);
    totem.variant = 0;
    clear_sprite_batch(batch);
    draw_totem_unit(totem, 150);
    EXPECT_FLOAT_EQ(quads(batch).at(0).u, 800);
}

TEST_F(GameScene, HealthBarsFillToTheirFractionAndNeverByANaN) {
    // The fill is the quads with the full bar's texture (u from 500).
    auto fill_right_edge = [&](double health, double maximum) {
        // The bar is 40 wide and centred on x = 100, so it runs from 80 to 120 and half health
        // ends at 100.
        Unit u = unit_of(orc, 100, 0);
        u.health = health;
        u.attributes[attribute_health].value = maximum;
        clear_sprite_batch(batch);
        draw_hp_bar(u, 1, 1, 1, 1, 0);
        // This value stays when no fill quad was recorded, so comparing with it means "no fill at
        // all".
        float right = -1e9f;
        for (uint64_t i = 0; i < batch.vertex_count; ++i) {
            const SpriteVertex& v = batch.vertices[i];
            for (float f : v.position) EXPECT_FALSE(std::isnan(f));
            // A fill quad spans u 500 to 500.5, so the range takes in both its edges and leaves
            // out the empty bar at 510.
            if (v.uv[0] >= 500 && v.uv[0] < 501) right = std::max(right, v.position[0]);
        }
        return right;
    };
    EXPECT_EQ(fill_right_edge(0, 100), -1e9f);  // only the empty bar
    EXPECT_NEAR(fill_right_edge(50, 100), 100, 1e-3);
    EXPECT_NEAR(fill_right_edge(250, 100), 120, 1e-3);  // no wider than the bar
    // Dividing by a maximum of zero gives no usable fraction; the bar must then show no fill, not
    // a full one.
    EXPECT_EQ(fill_right_edge(50, 0), -1e9f);
    EXPECT_GT(batch.vertex_count, 0u);  // the empty bar still shows
}

}  // namespace

namespace {

// The view draws with the eased zoom, not the zoom it eases toward.
// A well plays the blast backwards once over its life: the last frame as it
// opens, the first as it closes.
TEST_F(GameScene, AWellPlaysItsBlastBackwardsOverItsLife) {
    game_content.sprite_atlas.sprite_animations["vfx-catapult-impact-action"] = made_up(4, 1000);
    // Gives the frame shown by a single well of this age, found by its depth near 152, or -1 if no
    // quad lies there. Subtracting the base 1000 from u leaves the frame number.
    auto well_frame = [](float age) {
        game_state.wells = {Well{0, 0, age, 0}};
        battle_seconds = 10 + age;  // the battle clock runs on with the well
        record_game_scene();
        for (const Quad& q : quads(game_scene_batch()))
            if (q.z > 151.5f && q.z < 152.5f) return int(std::lround(q.u - 1000));
        return -1;
    };
    // The four frames are stretched over a life of about 4 s instead of their own 0.4 s, so each
    // lasts about a second: at age 1.5 one has passed and 3 - 1 = 2 is shown.
    EXPECT_EQ(well_frame(0.0f), 3);
    EXPECT_EQ(well_frame(1.5f), 2);
    EXPECT_EQ(well_frame(2.5f), 1);
    EXPECT_EQ(well_frame(3.9f), 0);
}

TEST(BattleFrameView, OnlyTheVendorViewsOfTheBattleZoomAndOneTrialFlashes) {
    game_state = GameState{};
    // The target and the eased zoom differ on purpose, so a view built from the wrong one gives
    // 1.5 where 1.2 is expected.
    game_state.zoom = 1.5f;
    game_state.smoothed_zoom = 1.2f;
    game_state.camera_position[0] = 300;
    game_state.camera_depth = -12;
    struct Case {
        GameMode mode;
        int32_t hud_view;
        float zoom;
    };
    using enum GameMode;
    const int32_t blacksmith_view = hud_view_of_vendor(vendor_blacksmith);
    // Each of the last three cases breaks one condition, the view or the mode, and must fall back
    // to zoom 1. The camera position has to come through unchanged in all four.
    for (Case c : {Case{battle, blacksmith_view, 1.2f}, Case{battle, hud_view_cards, 1}, Case{title, blacksmith_view, 1},
                   Case{battle, hud_view_prestige, 1}}) {
        game_mode = c.mode;
        game_state.ui.hud_view = c.hud_view;
        const FrameView view = battle_frame_view();
        EXPECT_FLOAT_EQ(view.zoom, c.zoom) << int32_t(c.mode) << " " << c.hud_view;
        EXPECT_FLOAT_EQ(view.eye[0], 300);
        EXPECT_FLOAT_EQ(view.eye[2], -12);
    }
    game_mode = GameMode::battle;
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_action_star;
    EXPECT_FALSE(battle_frame_view().trial_effect);
    game_state.trial_index = trial_drunken_master;
    EXPECT_TRUE(battle_frame_view().trial_effect);
    // This test has no fixture to tidy up after it, so it puts the globals back itself.
    game_mode = GameMode::title;
    game_state = GameState{};
}

}  // namespace
