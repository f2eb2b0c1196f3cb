/*
 * Drives battle_tick, update_game_frame and pick_unit_under_cursor against a small battle and
 * checks what they leave in the global game state. The fixture fills that state by hand, the tests
 * change a few fields, run ticks of a chosen length and read timers, units, the camera or sounds
 * back. Two switches matter throughout: headless_mode decides whether the presentation work runs,
 * and updates_per_frame whether the simulation is fast. Since nearly all of it is global, SetUp
 * and TearDown must set and restore what the tests touch, and a test that swaps a world handle
 * must put it back before TearDown.
 */
#include "game/game_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "save_folder_fixture.h"
#include "abilities/chieftain_abilities.h"
#include "audio/sound_play.h"
#include "battle/presentation/battlefield_view.h"
#include "battle_fixture.h"
#include "content/trial_definitions.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/virtual_coords.h"
#include "progression/feature_states.h"
#include "state/run_mode.h"

namespace {

struct StepCall {
    b2WorldId world;
    float time_step;
    int sub_steps;
};
std::vector<StepCall> step_calls;
// Stands in for b2World_Step through the battle_world_step hook. It forwards to the real step, so
// the worlds still move while their order and arguments are noted.
void record_step(b2WorldId world, float time_step, int sub_steps) {
    step_calls.push_back({world, time_step, sub_steps});
    b2World_Step(world, time_step, sub_steps);
}

// A battle in game mode 1 whose warband is already on the field, with the
// three worlds and a terrain whose fields are centred at y 270. Headless
// unless a test presents. Levels do not end on their own (as in a
// battle-suite fight): the tests place their own units.
struct GameUpdate : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = {0, 0};
        game_state.camp_world = b2CreateWorld(&def);
        game_state.coin_world = b2CreateWorld(&def);
        game_state.warband_deployed = true;
        battle_suite_active = true;
        game_state.terrain_key = "om-terrain-wastelands";
        TiledMap& map = game_content.terrain_maps["om-terrain-wastelands"];
        // 18 rows of 30 px make a field 540 px high, whose half is the y 270 the tests expect.
        map.height = 18;
        map.tileheight = 30;
        game_mode = GameMode::battle;
        headless_mode = true;
        updates_per_frame = 0;
        last_update_of_frame = true;
        battle_seconds = 0;
        // The window and the virtual view are both 960 by 540, so one window pixel is one virtual
        // pixel and the mouse at (480, 270) is at the view centre. The visible area is computed
        // only after the half sizes are set.
        window_width = 960;
        window_height = 540;
        window_aspect = 960.0f / 540.0f;
        virtual_half_width = 480;
        virtual_half_height = 270;
        visible_virtual_area = visible_virtual_rect();
        mouse_x = 480;
        mouse_y = 270;
        reset_sound_play();
        reset_game_update_for_tests();
        // The call list is a global that outlives a test, so it is emptied before the hook is
        // installed.
        step_calls.clear();
        battle_world_step = record_step;
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side);
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
        define_unit(3, unit_kind_chieftain, unit_tag_player_side);
    }
    void TearDown() override {
        // The hook is a global too: left in place, it would go on recording the steps of later
        // tests.
        battle_world_step = b2World_Step;
        battle_suite_active = false;
        b2DestroyWorld(game_state.camp_world);
        b2DestroyWorld(game_state.coin_world);
        game_content.terrain_maps.clear();
        headless_mode = false;
        game_mode = GameMode::title;
        reset_sound_play();
        BattleFixture::TearDown();
    }
    static void present() { headless_mode = false; }
    // Places a unit relative to the battlefield origin, so that dx 0, dy 0 is the point the battle
    // camera is centred on and the tests need no absolute coordinates.
    static Unit& spawn(uint32_t definition, double dx, double dy = 0) {
        const BattlefieldOrigin origin = battlefield_origin(false);
        return spawn_battle_unit(definition, float(origin.x + dx), float(origin.y + dy), 0, 1);
    }
};

// The tick length is held to a range before it reaches physics: 0.5 s is cut to 1/15, 0 is raised
// to 1/60, and 1/30 lies between and passes unchanged. A normal update uses 4 sub-steps per world,
// a fast one a single sub-step.
TEST_F(GameUpdate, PhysicsStepsLastByTheTickLength) {
    struct Case {
        double dt;
        int updates_per_frame;
        bool coin_world;
        size_t worlds;
        float step;
        int sub_steps;
    } cases[] = {
        {0.5, 0, true, 3, 1.0f / 15, 4},
        {0.0, 0, true, 3, 1.0f / 60, 4},
        {1.0 / 30, 0, true, 3, 1.0f / 30, 4},
        {0.5, 0, false, 2, 1.0f / 15, 4},  // a world that is not valid is skipped
        {0.5, 4, true, 1, 1.0f / 15, 1},   // fast simulation: the battle world alone
        {0.0, 4, true, 1, 1.0f / 60, 1},
    };
    // Kept aside because some rows put a null id in the game state. The real handle is needed for
    // the expected order and again for TearDown.
    const b2WorldId coin_world = game_state.coin_world;
    for (const Case& c : cases) {
        updates_per_frame = c.updates_per_frame;
        game_state.coin_world = c.coin_world ? coin_world : b2_nullWorldId;
        step_calls.clear();
        battle_tick(c.dt);
        ASSERT_EQ(step_calls.size(), c.worlds) << c.dt;
        // Battle, camp, coin is the required order. The row without a coin world expects two
        // calls, so the third entry is not compared there.
        const b2WorldId order[3] = {game_state.battle_world, game_state.camp_world, coin_world};
        for (size_t i = 0; i < c.worlds; ++i) {
            // Box2D ids are plain structs without a comparison operator, so the index and the
            // generation are compared separately.
            EXPECT_TRUE(step_calls[i].world.index1 == order[i].index1 && step_calls[i].world.generation == order[i].generation) << c.dt << " " << i;
            EXPECT_FLOAT_EQ(step_calls[i].time_step, c.step) << c.dt;
            EXPECT_EQ(step_calls[i].sub_steps, c.sub_steps) << c.dt;
        }
    }
    game_state.coin_world = coin_world;
}

// Two separate reasons remove a unit: a despawn timer that runs out, or dying while out of view.
// The view reaches 480 px to either side of the field's centre, so a dying unit at 300 stays and
// one at 5000 goes. The tiny timer, 2 to the power -23, is far shorter than the 1/60 s tick.
TEST_F(GameUpdate, DespawnedAndVanishedUnitsLeaveTheMap) {
    struct Case {
        bool dying;
        float despawn;
        double dx;
        bool removed;
    } cases[] = {
        {false, std::ldexp(1.0f, -23), 0, true},  // a tiny despawn timer runs out in the next tick
        {false, 5.0f, 0, false},
        {false, 0.0f, 0, false},                  // no timer set
        {true, 0.0f, 5000, true},                 // dying and far outside the view
        {true, 0.0f, 300, false},                 // dying, still inside the field's view
        {false, 0.0f, 5000, false},               // outside, but not dying
    };
    for (bool presenting : {false, true}) {
        headless_mode = !presenting;
        // The camera is left far away: only presenting updates move it, so the
        // removal must not look at it.
        game_state.camera_position[0] = 1e6f;
        for (const Case& c : cases) {
            Unit& unit = spawn(2, c.dx);
            unit.dying = c.dying;
            unit.despawn_timers.death = c.despawn;
            // Copied before the tick, since the unit may be gone afterwards and the reference with
            // it.
            const int64_t id = unit.id;
            battle_tick(1.0 / 60);
            EXPECT_EQ(game_state.battle_units.count(id) == 0, c.removed)
                << presenting << " " << c.dying << " " << c.despawn << " " << c.dx;
            // Survivors are taken out by hand so that the next row starts without them. The body
            // is destroyed first, while the map entry that holds its handle still exists.
            if (game_state.battle_units.count(id)) {
                destroy_unit_body(game_state.battle_world, game_state.battle_units.at(id));
                game_state.battle_units.erase(id);
            }
        }
    }
}

// The card offer stays in the stack in both halves and only the pause menu is taken out, which
// shows that it is the menu that holds the battle. The 30 frames of 1/60 s advance the audio clock
// by 0.5 s while both battle clocks stay at 0.
TEST_F(GameUpdate, PauseMenuStopsTheBattleButNotTheCameraAndAudio) {
    present();
    Unit& unit = spawn(1, -100);
    // With a velocity of its own the unit would drift in any physics step, so an unchanged x
    // proves that none ran.
    b2Body_SetLinearVelocity(unit.body, {5, 0});
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU};
    const double audio_before = audio_clock;
    const float x_before = unit.x;
    for (int i = 0; i < 30; ++i) update_game_frame(1.0 / 60);
    EXPECT_EQ(battle_seconds, 0);
    EXPECT_EQ(game_state.battle_time, 0);
    EXPECT_EQ(unit.x, x_before);
    EXPECT_NEAR(audio_clock - audio_before, 0.5, 1e-9);
    const BattlefieldOrigin origin = battlefield_origin(false);
    EXPECT_FLOAT_EQ(game_state.camera_position[0], float(origin.x));
    EXPECT_FLOAT_EQ(game_state.camera_position[1], 270);
    const SoundGroup paused_under_the_menu[] = {sound_group_battlefield, sound_group_camp, sound_group_ambient,
                                                sound_group_intro};
    for (SoundGroup group : paused_under_the_menu) EXPECT_TRUE(sound_group_is_paused(group)) << group;
    for (SoundGroup group : {sound_group_interface, sound_group_music})
        EXPECT_FALSE(sound_group_is_paused(group)) << group;

    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    // One frame without the menu is enough to resume the four groups and to add a single tick to
    // both clocks.
    update_game_frame(1.0 / 60);
    for (SoundGroup group : paused_under_the_menu) EXPECT_FALSE(sound_group_is_paused(group)) << group;
    EXPECT_NEAR(battle_seconds, 1.0 / 60, 1e-12);
    EXPECT_NEAR(game_state.battle_time, 1.0 / 60, 1e-12);
}

TEST_F(GameUpdate, CameraByModeAndView) {
    present();
    game_state.current_level = 4;
    game_state.ui.hud_view = hud_view_of_vendor(vendor_alchemist);
    update_game_frame(1.0 / 60);
    EXPECT_FLOAT_EQ(game_state.camera_position[0], float(battlefield_origin(false).x));
    EXPECT_FLOAT_EQ(game_state.camera_depth, -10);
    game_state.ui.hud_view = hud_view_cards;  // the cards view shows the camp
    update_game_frame(1.0 / 60);
    EXPECT_FLOAT_EQ(game_state.camera_position[0], 480);
    EXPECT_FLOAT_EQ(game_state.camera_position[1], 270);
    game_mode = GameMode::intro;
    // 7 is a marker that no camera rule would produce: finding it again shows that the intro
    // leaves the camera alone.
    game_state.camera_position[0] = 7;
    update_game_frame(1.0 / 60);
    EXPECT_FLOAT_EQ(game_state.camera_position[0], 7);
}

// Only a noticeable increase during the warpath is eased. A decrease, an increase outside the
// warpath and a step as small as 0.00005 are copied at once, with the velocity left at 0.
TEST_F(GameUpdate, ZoomIncreaseInTheWarpathIsFollowedSmoothly) {
    present();
    struct Case {
        bool warpath;
        float from, to;
        bool smooth;
    } cases[] = {
        {true, 1.0f, 1.2f, true},
        {true, 1.2f, 1.0f, false},  // a decrease is taken at once
        {false, 1.0f, 1.2f, false},
        {true, 1.0f, 1.00005f, false},
    };
    for (const Case& c : cases) {
        game_state.warpath_active = c.warpath;
        game_state.smoothed_zoom = c.from;
        // Cleared for each row, because the speed left by the eased row would otherwise carry
        // over.
        game_state.zoom_velocity = 0;
        game_state.zoom = c.to;
        battle_tick(1.0 / 60);
        if (c.smooth) {
            EXPECT_GT(game_state.smoothed_zoom, c.from);
            // The first tick covers under 0.01 of the 0.2 to go; the 600 that follow, 10 s in all,
            // bring the zoom to within 0.001 of its target.
            EXPECT_LT(game_state.smoothed_zoom, c.from + 0.01f);
            for (int i = 0; i < 600; ++i) battle_tick(1.0 / 60);
            EXPECT_NEAR(game_state.smoothed_zoom, c.to, 1e-3);
        } else {
            EXPECT_EQ(game_state.smoothed_zoom, c.to);
            EXPECT_EQ(game_state.zoom_velocity, 0);
        }
    }
}

// The flash is presentation only, so it must not advance game_rng_state: a single draw from it
// would change the fight compared with a headless run. The 2400 ticks are 40 s, longer than two of
// the longest gaps of 16 s.
TEST_F(GameUpdate, TrialFlashDrawsFromItsOwnGenerator) {
    present();
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_drunken_master;
    game_rng_state = 1234;
    bool flashed = false;
    float brightest = 0;
    for (int i = 0; i < 60 * 40; ++i) {
        // Sampled before the tick so that the change from active to inactive can be seen, the
        // moment at which a new gap is drawn.
        const bool was_active = game_state.trial_flash.active;
        battle_tick(1.0 / 60);
        flashed |= game_state.trial_flash.active;
        brightest = std::max(brightest, game_state.trial_flash.intensity);
        ASSERT_GE(game_state.trial_flash.intensity, 0);
        ASSERT_LE(game_state.trial_flash.intensity, 1);
        if (was_active && !game_state.trial_flash.active) {  // the gap drawn as the flash ended
            ASSERT_GE(game_state.trial_flash.gap, 8);
            ASSERT_LE(game_state.trial_flash.gap, 16);
        }
    }
    EXPECT_TRUE(flashed);
    EXPECT_GT(brightest, 0.99f);
    EXPECT_EQ(game_rng_state, 1234u);
}

// Going from level 20 to 21 crosses into a new zone, which is what brings in the fade.
TEST_F(GameUpdate, LevelChangeStartsTheLevelAndFadesIntoANewZone) {
    game_state.current_level = 20;
    game_state.level_change_delta = 1;
    game_state.level_change_timer = 1.0f;
    // A tick of length 0 computes the fade without running the level change timer down, so the
    // value can be checked at exactly 1 s left.
    battle_tick(0.0);
    EXPECT_EQ(game_state.zone_fade_timer, 2);
    EXPECT_FLOAT_EQ(game_state.ui.zone_fade, 0.5f);  // half-way: (3 - 1) / 4
    // Less than one tick of 1/60 s, so the next tick ends the wait and starts level 21.
    game_state.level_change_timer = 0.01f;
    battle_tick(1.0 / 60);
    EXPECT_EQ(game_state.level_change_timer, 0);
    EXPECT_EQ(game_state.current_level, 21);
    // In the new zone the fade runs out over 2 s.
    const float fade = game_state.ui.zone_fade;
    EXPECT_GT(fade, 0.99f);
    for (int i = 0; i < 120; ++i) battle_tick(1.0 / 60);
    EXPECT_LT(game_state.ui.zone_fade, 0.01f);
}

TEST_F(GameUpdate, HeadlessStepsGrantMilestonesMarkNewFeaturesAndRunTheHudClocks) {
    // Pairs of a level and the upgrade row it grants. Level 41 is past 20 and 40 but not 60, so
    // rows 168 and 169 are granted and 179 is not.
    game_content.level_unlock_milestones = {{20, 168}, {40, 169}, {60, 179}};
    game_state.current_level = 41;
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    game_state.save_slot = 0;
    const uint64_t saves_before = newest_save_revision(0);
    // battle_tick is called directly, so the pause menu in the stack does not hold it back.
    battle_tick(0.1);
    EXPECT_EQ(game_state.upgrade_levels[168], 1u);
    EXPECT_EQ(game_state.upgrade_levels[169], 1u);
    EXPECT_EQ(game_state.upgrade_levels[179], 0u);
    // Notices hold positions in the milestone list, not upgrade rows. Two milestones in one tick
    // still give one notice overlay, placed ahead of the pause menu, and one save.
    EXPECT_EQ(game_state.unlock_notices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_UNLOCK_NOTICE, OVERLAY_PAUSE_MENU}));
    EXPECT_EQ(saves_written_after(saves_before, 0), 1u);

    game_state.player_attributes[attribute_alchemist].value = 1;  // bought in battle
    battle_tick(0.1);
    EXPECT_EQ(game_state.ui.feature_states[feature_of_vendor(vendor_alchemist)], feature_state_new);
    // The count is unchanged: milestones already granted cause no further save, and neither does
    // marking the feature as new.
    EXPECT_EQ(saves_written_after(saves_before, 0), 1u);

    // The HUD's clocks run headless too: the offer's deal-in counts down.
    game_state.ui.offer_deal_timer = 0.3f;
    battle_tick(0.1);
    EXPECT_NEAR(game_state.ui.offer_deal_timer, 0.2f, 1e-6);
}

// With a tick of 0.02 s the first well reaches an age of 4.01 and leaves, and the second text
// reaches 0.61, past its life of 0.6. The remaining text moves 5 px, taken out of its push of 10.
TEST_F(GameUpdate, ListsAgeAndLeave) {
    present();
    game_state.wells.resize(2);
    game_state.wells[0].age = 3.99f;
    game_state.chain_attacks.resize(1);  // no hops left
    FloatingText text;
    text.life = 0.6f;
    text.push = 10;
    game_state.floating_texts = {text, text};
    game_state.floating_texts[1].age = 0.59f;
    battle_tick(0.02);
    ASSERT_EQ(game_state.wells.size(), 1u);
    EXPECT_FLOAT_EQ(game_state.wells[0].age, 0.02f);
    EXPECT_TRUE(game_state.chain_attacks.empty());
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    EXPECT_FLOAT_EQ(game_state.floating_texts[0].y, 5);  // 250 px/s
    EXPECT_FLOAT_EQ(game_state.floating_texts[0].push, 5);
    headless_mode = true;  // nothing to show: texts stand still
    battle_tick(0.02);
    EXPECT_FLOAT_EQ(game_state.floating_texts[0].y, 5);
}

// Picking and highlighting are separate: the unit under the cursor is selected in all rows, but
// highlighted only if the ability is ready and may target it. In the table abilities 2 and 6
// accept an ally, 8 an enemy, and 4 neither highlights nor blocks the pick.
TEST_F(GameUpdate, CursorPickHighlightsTargetsOfTheReadyAbility) {
    present();
    Unit& chieftain = spawn(3, -300);
    const int64_t ally = spawn(1, 0, 0).id;
    const int64_t enemy = spawn(2, 200, 0).id;
    game_state.chieftain_ability_clock = 100;
    game_content.chieftain_abilities[2].cooldown = 5;
    struct Case {
        int32_t ability;
        float clock;
        double mouse_dx;  // virtual px from the view centre
        int64_t picked;
        bool highlighted;
    } cases[] = {
        {2, 100, 0, ally, true},
        {2, 1, 0, ally, false},  // still cooling down
        {2, 100, 200, enemy, false},
        {8, 100, 200, enemy, true},
        {8, 100, 0, ally, false},
        {6, 100, 0, ally, true},
        {6, 100, -300, chieftain.id, false},  // never the chieftain himself
        {4, 100, 0, ally, false},
    };
    for (const Case& c : cases) {
        game_state.chieftain.ability = c.ability;
        // With a cooldown of 5, a clock of 100 means ready and a clock of 1 means still waiting.
        game_content.chieftain_abilities[size_t(c.ability)].cooldown = 5;
        game_state.chieftain_ability_clock = c.clock;
        mouse_x = int(480 + c.mouse_dx);
        EXPECT_EQ(pick_unit_under_cursor(), c.picked) << c.ability << " " << c.mouse_dx;
        EXPECT_EQ(game_state.ui.selected_unit_id, c.picked);
        // All units are checked, not just the picked one, so a highlight left over from the
        // previous row would be caught.
        for (const auto& [id, unit] : game_state.battle_units)
            EXPECT_EQ(unit.highlighted, id == c.picked && c.highlighted) << c.ability << " " << id;
    }
    game_state.chieftain_bound_units = {ally};
    game_state.chieftain.ability = 6;
    mouse_x = 480;
    pick_unit_under_cursor();
    EXPECT_FALSE(game_state.battle_units.at(ally).highlighted);  // already bound
}

TEST_F(GameUpdate, HeadlessAndPresentingFightTheSameBattle) {
    // Each run starts from a fresh game state with a battle world of its own;
    // presenting adds effects, picking, flashes, sound volumes and the camera.
    auto run = [](bool presenting) {
        init_game_state(game_state);
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = {0, 0};
        game_state.battle_world = b2CreateWorld(&def);
        game_state.warband_deployed = true;
        game_state.terrain_key = "om-terrain-wastelands";
        game_state.session_mode = SessionMode::trial;
        game_state.trial_index = trial_drunken_master;
        headless_mode = !presenting;
        // Both runs need the same seed, or their fights would differ from the first random draw
        // on.
        game_rng_state = 77;
        battle_seconds = 0;  // the tick advances it, and retargeting reads it
        for (int i = 0; i < 3; ++i) {
            spawn(1, -200, i * 30.0);
            spawn(2, 300 + i * 20.0, i * 25.0);
        }
        for (int i = 0; i < 240; ++i) battle_tick(1.0 / 60);
        // The generator's state comes first: one extra draw in either run shows up here even if no
        // unit has moved differently yet. Unit ids are left out of the result.
        std::vector<double> state = {double(game_rng_state), game_state.front_scroll.offset,
                                     double(game_state.battle_units.size())};
        for (auto& [id, unit] : game_state.battle_units) {
            state.insert(state.end(), {unit.x, unit.y, unit.angle, unit.health});
            destroy_unit_body(game_state.battle_world, unit);
        }
        game_state.battle_units.clear();
        b2DestroyWorld(game_state.battle_world);
        return state;
    };
    // The runs reset the whole game state, which would lose the handles of the fixture's worlds,
    // so these two are kept here and put back at the end.
    const b2WorldId camp = game_state.camp_world, coin = game_state.coin_world;
    b2DestroyWorld(game_state.battle_world);
    const std::vector<double> headless = run(false);
    const std::vector<double> presenting = run(true);
    // Compared exactly, without a tolerance: presenting may not change the simulation even in the
    // last bit.
    EXPECT_EQ(headless, presenting);
    init_game_state(game_state);
    b2WorldDef def = b2DefaultWorldDef();
    def.gravity = {0, 0};
    // A replacement for the fixture's battle world, which was destroyed before the runs.
    game_state.battle_world = b2CreateWorld(&def);
    game_state.camp_world = camp;
    game_state.coin_world = coin;
}

}  // namespace
