/*
 * Plays the mouse against the camp and reads the outcome back from the units, the buildings, the
 * overlay stack and the saves. A press picks a unit or a building, stepping the drag by hand gives
 * a held unit its target, and the release turns that target into a walk. The order therefore
 * matters: press, move, hold, release, because moving the mouse only stores a position. The later
 * tests call the geometry beneath this directly: the field's collision chain, the cast along it
 * and the clipping at a rectangle.
 */
#include "ui/camp/camp_input.h"

#include <gtest/gtest.h>

#include "camp_fixture.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/mouse_state.h"
#include "progression/cards.h"
#include "progression/feature_states.h"
#include "progression/progression_services.h"
#include "ui/input/game_input.h"

namespace {

// The camp in the cards view of a 960 x 540 window, where a window pixel is a
// camp pixel (y flipped), driven through the platform's mouse handler.
struct CampInput : CampFixture {
    void SetUp() override {
        CampFixture::SetUp();
        window_width = 960;
        window_height = 540;
        window_aspect = 960.0f / 540.0f;
        virtual_half_width = 480;
        virtual_half_height = 270;
        game_mode = GameMode::battle;
        game_state.ui.hud_view = hud_view_cards;
        // Installs the callbacks that the simulated button events are meant to reach, so it has to
        // come before the first press.
        install_game_input();
    }
    void TearDown() override {
        // The callbacks are global and would outlive the fixture, so they are replaced with empty
        // ones before the base fixture takes the camp down.
        input_callbacks = InputCallbacks{};
        game_mode = GameMode::title;
        CampFixture::TearDown();
    }

    // Takes a camp point with y upwards and stores the window pixel with y downwards, so camp y
    // 320 becomes mouse y 220. No event is sent; a drag sees the new place when it is next
    // updated.
    static void move_mouse(float x, float y) {
        mouse_x = int(std::lround(x));
        mouse_y = int(std::lround(540 - y));
    }
    static void press_at(float x, float y) {
        move_mouse(x, y);
        handle_mouse_button_event(mouse_button_left, true);
    }
    static void release() { handle_mouse_button_event(mouse_button_left, false); }
    // Advances the drag in steps of 1/60 s, so 0.2 s is 12 steps. Rounding keeps a product just
    // below a whole number from losing a step.
    static void hold(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) update_camp_drag(1 / 60.0);
    }
};

}  // namespace

TEST_F(CampInput, APressSelectsTheNearerUnitWithin25Pixels) {
    const Unit& left = add_camp_unit(0, 580, 300, true);
    const Unit& right = add_camp_unit(0, 600, 300, true);
    // 12 px from the left unit and 8 px from the right: both are in reach and the nearer one wins.
    press_at(592, 300);
    EXPECT_TRUE(right.selected);
    EXPECT_FALSE(left.selected);
    EXPECT_TRUE(game_state.camp_drag_active);
    release();
    EXPECT_FALSE(game_state.camp_drag_active);
    EXPECT_TRUE(right.selected);  // the selection outlasts the release

    // The limit itself is out of reach, and a press that hits no unit also clears the earlier
    // selection.
    press_at(625, 300);  // exactly 25 px from the right unit
    EXPECT_FALSE(left.selected || right.selected);
    EXPECT_FALSE(game_state.camp_drag_active);
    release();

    // Peeking through the card offer selects without a hold.
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.ui.card_offer_peek = true;
    press_at(585, 300);
    EXPECT_TRUE(left.selected);
    EXPECT_FALSE(game_state.camp_drag_active);
}

TEST_F(CampInput, AShortClickOnlySelects) {
    add_camp_unit(0, 600, 300, true);
    const Unit& other = add_camp_unit(0, 650, 250, true);
    press_at(650, 250);
    move_mouse(620, 380);
    // Three steps are too short for the press to become a drag, so the mouse's move to another
    // spot of the strip gives no target. The drag tests hold for 0.2 s.
    hold(0.05);
    release();
    EXPECT_TRUE(other.selected);
    EXPECT_FALSE(other.has_destination);
    EXPECT_FALSE(other.settling);
}

TEST_F(CampInput, DragTargetsFollowTheRulesOfTheFormationAndTheCap) {
    const Rect strip = formation_strip();
    struct Case {
        const char* name;
        bool fill_cap;         // two more placed units take the whole cap
        Vec2 start, mouse;
        Vec2 expected_target;
    };
    // The upward row drags 100 px right and 200 px up, half a pixel sideways for each pixel of
    // rise, hence the expected x of 600 plus half the climb to the stopping height. The first and
    // third rows meet the same line at x 550: from inside the unit stops 8 px short of it, from
    // outside on it.
    const Case cases[] = {
        // The only placed fighter cannot be dragged out of the strip.
        {"last in formation", false, {600, 300}, {400, 300}, {558, 300}},
        // The wall above the strip stops it first, a radius short of the edge.
        {"last in formation, up", false, {600, 300}, {700, 500},
         {600 + 50 * (strip.y + strip.h - 8 - 300) / 100, strip.y + strip.h - 8}},
        // Over the cap a waiting unit stops at the strip grown by 4 px.
        {"over the cap", true, {450, 320}, {640, 320}, {550, 320}},
        // Within the cap it goes where the mouse is.
        {"within the cap", false, {450, 320}, {640, 320}, {640, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bodies are destroyed while the map still holds their ids; clearing it first would leave
        // them in the physics world. Units of an earlier row must go, as they would count towards
        // the formation.
        for (auto& [id, unit] : game_state.camp_units) destroy_unit_body(game_state.camp_world, unit);
        game_state.camp_units.clear();
        game_state.warband.clear();
        // These two cost 3 and 2 power, which uses up the cap before the dragged unit is added.
        if (c.fill_cap) {
            add_camp_unit(2, 620, 260, true);
            add_camp_unit(1, 620, 380, true);
        } else if (c.start.x < strip.x) {
            // Gives the formation a fighter of its own when the dragged unit starts outside the
            // strip. In the other rows the dragged unit is the only one placed, which is what
            // holds it there.
            add_camp_unit(0, 620, 260, true);
        }
        const Unit& unit = add_camp_unit(0, c.start.x, c.start.y, c.start.x >= strip.x);
        press_at(c.start.x, c.start.y);
        move_mouse(c.mouse.x, c.mouse.y);
        hold(0.2);
        EXPECT_NEAR(unit.destination[0], c.expected_target.x, 0.6);
        EXPECT_NEAR(unit.destination[1], c.expected_target.y, 0.6);
        EXPECT_FALSE(unit.has_destination);  // held, not walking yet
        release();
        EXPECT_TRUE(unit.has_destination);
        // A kinematic body moves by its set velocity and is not pushed by contacts, so other units
        // cannot shove the walker off its way.
        EXPECT_EQ(b2Body_GetType(unit.body), b2_kinematicBody);
    }
}

TEST_F(CampInput, TheTempleTakesADroppedUnitWhileItHasAFreeSlot) {
    game_state.player_attributes[attribute_temple_in_portal].value = 1;
    add_camp_unit(0, 620, 300, true);
    // The full temple comes first, then the empty one; the cards holding slots are removed at the
    // start of each round, while cards without a slot stay.
    for (int32_t held_slots : {3, 0}) {
        SCOPED_TRACE(held_slots);
        for (auto it = game_state.warband.begin(); it != game_state.warband.end();)
            it = it->second.sacrifice_slot >= 0 ? game_state.warband.erase(it) : std::next(it);
        for (int32_t slot = 0; slot < held_slots; ++slot) {
            Card held;
            init_card(held);
            held.sacrifice_slot = slot;
            add_warband_card(game_state.warband, held);
        }
        const Unit& unit = add_camp_unit(0, 450, 300, false);
        // The ids are copied because the unit is gone from the camp by the end of the round, and
        // the reference with it.
        const int64_t id = unit.id, card_id = unit.source_card_id;
        press_at(450, 300);
        // The mouse is 10 px off the temple's point in both directions, so a target of exactly
        // 430, 160 can only come from snapping.
        move_mouse(440, 170);
        hold(0.2);
        if (held_slots == 3) {
            // No snap to the temple; the walls of the field stop the target.
            EXPECT_FALSE(unit.destination[0] == 430 && unit.destination[1] == 160);
            EXPECT_FALSE(point_in_placement_area({unit.destination[0], unit.destination[1]}, true));
            release();
            EXPECT_FALSE(unit.to_temple);
            // The refused unit is still in the camp and is taken out by hand, body first, so that
            // the next round's press at the same spot finds only its own unit.
            destroy_unit_body(game_state.camp_world, game_state.camp_units.at(id));
            game_state.camp_units.erase(id);
            continue;
        }
        EXPECT_FLOAT_EQ(unit.destination[0], 430);
        EXPECT_FLOAT_EQ(unit.destination[1], 160);
        release();
        EXPECT_TRUE(unit.to_temple);
        // Four seconds let the unit walk in: it leaves the camp, its card takes slot 0 and the
        // temple becomes the selected building.
        run_camp(4);
        EXPECT_FALSE(game_state.camp_units.count(id));
        EXPECT_EQ(game_state.warband.at(card_id).sacrifice_slot, 0);
        EXPECT_EQ(game_state.ui.selected_building, SelectedBuilding::temple);
    }
}

TEST_F(CampInput, BuildingsOpenTheirWindowsOnlyWhenUnlocked) {
    struct Case {
        Vec2 point;
        AttributeKind gate;
        double gate_value;
        std::vector<OverlayId> stack;
        SelectedBuilding selected_building;
        int32_t feature;
    };
    using enum SelectedBuilding;
    // Each building is pressed with its gate closed and open. The temple alone opens no window;
    // being selected is its whole effect.
    const Case cases[] = {
        {{112, 464}, attribute_trials, 0, {}, none, feature_trials},
        {{112, 464}, attribute_trials, 1, {OVERLAY_TRIALS}, hut, feature_trials},
        {{89, 334}, attribute_missions, 0, {}, none, feature_missions},
        {{89, 334}, attribute_missions, 1, {OVERLAY_TEMPLE}, barracks, feature_missions},
        {{430, 160}, attribute_temple_in_portal, 1, {}, temple, feature_temple},
        {{430, 160}, attribute_temple_in_portal, 0, {}, none, feature_temple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.point.x) * 10 + int(c.gate_value));
        game_state.ui.overlay_stack.clear();
        // Set back to new for each row, so a feature found as seen was marked by this row's press.
        game_state.ui.feature_states[c.feature] = feature_state_new;
        game_state.player_attributes[c.gate].value = c.gate_value;
        press_at(c.point.x, c.point.y);
        release();
        EXPECT_EQ(game_state.ui.overlay_stack, c.stack);
        // The selection is not reset between rows, so a closed building pressed after an open one
        // also shows that the old selection is dropped.
        EXPECT_EQ(game_state.ui.selected_building, c.selected_building);
        EXPECT_EQ(game_state.ui.feature_states[c.feature], c.gate_value != 0 ? feature_state_seen : feature_state_new);
        game_state.player_attributes[c.gate].value = 0;
    }
}

TEST_F(CampInput, TheFieldChainFollowsTheZoom) {
    for (float zoom : {1.0f, 1.6f}) {
        const b2BodyId old_body = game_state.field_chain.body;
        // The zoom is set before the rebuild because the chain takes the strip's height from it:
        // 231.25 px at 1.0 and 370 px at 1.6.
        game_state.zoom = zoom;
        build_field_collision();
        EXPECT_FALSE(b2Body_IsValid(old_body));
        // Asserted because the fixed indices below rely on the layout: points 12 and 13 lie on the
        // strip's top edge, 14 and 15 on its bottom edge.
        ASSERT_EQ(game_state.field_chain.points.size(), 22u);
        const Rect strip = formation_strip();
        EXPECT_FLOAT_EQ(strip.h, zoom / 1.6f * 370);
        EXPECT_FLOAT_EQ(game_state.field_chain.points[12].y, strip.y + strip.h);
        EXPECT_FLOAT_EQ(game_state.field_chain.points[13].y, strip.y + strip.h);
        EXPECT_FLOAT_EQ(game_state.field_chain.points[14].y, strip.y);
        EXPECT_FLOAT_EQ(game_state.field_chain.points[15].y, strip.y);
    }
    // The walls stop only a way out of the field: a cast leaving through the
    // strip's right edge stops there, one coming back in does not.
    const Vec2 out = cast_unit_to_point({700, 320}, 8, {800, 320});
    // The strip's right edge is at x 724 and the cast has radius 8, so its centre stops at 716.
    EXPECT_NEAR(out.x, 724 - 8, 0.5);
    const Vec2 in = cast_unit_to_point({800, 320}, 8, {700, 320});
    EXPECT_FLOAT_EQ(in.x, 700);
}

TEST_F(CampInput, ClipSegmentAtRect) {
    // The rectangle is grown by 4 px before clipping, so it reaches from 96 to 154 both ways and
    // the segments entering it end at 96.
    const Rect r{100, 100, 50, 50};
    struct Case {
        Vec2 start, end, expected;
    };
    const Case cases[] = {
        {{0, 120}, {200, 120}, {96, 120}},    // enters the grown left edge
        {{120, 0}, {120, 125}, {120, 96}},    // from below
        {{120, 120}, {300, 120}, {300, 120}}, // starts inside: unchanged
        {{0, 0}, {0, 300}, {0, 300}},         // misses
        {{0, 120}, {50, 120}, {50, 120}},     // stops short
        {{7, 7}, {7, 7}, {7, 7}},             // no length
    };
    for (const Case& c : cases) {
        const Vec2 p = clip_segment_at_rect(c.start, c.end, r);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST_F(CampInput, ThePowerCapWarningIsRememberedOnceWhileDragging) {
    add_camp_unit(1, 620, 260, true);
    add_camp_unit(1, 620, 380, true);
    const Unit& heavy = add_camp_unit(2, 450, 320, false);
    int64_t placed = 0, cost = 0;
    UnitOrTotem kind = UnitOrTotem::totem;  // the held unit's kind replaces it
    press_at(heavy.x, heavy.y);
    move_mouse(640, 320);
    EXPECT_FALSE(drag_exceeds_power(placed, cost, kind));  // not held long enough
    game_state.save_slot = 0;
    const uint64_t before = newest_save_revision(0);
    // The hold steps the drag, and that is where the flag is set and the save written; asking
    // about the cap only reports.
    hold(0.2);
    EXPECT_TRUE(drag_exceeds_power(placed, cost, kind));
    // Two placed units at 2 power each make 4, and the held one would add 3.
    EXPECT_EQ(placed, 4);
    EXPECT_EQ(cost, 3);
    EXPECT_EQ(kind, UnitOrTotem::unit);
    EXPECT_TRUE(game_state.warband_power_seen);
    EXPECT_EQ(saves_written_after(before, 0), 1u);
    hold(0.5);
    // Another 30 steps over the strip write nothing more, since the flag is already set.
    EXPECT_EQ(saves_written_after(before, 0), 1u);
    move_mouse(450, 300);  // outside the strip
    // The answer follows the mouse's present place, with no drag step needed after the move.
    EXPECT_FALSE(drag_exceeds_power(placed, cost, kind));
    release();
}
