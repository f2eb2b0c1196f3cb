// The prestige tree's view: the pan clamp, the wheel zoom about the pointer
// and the drag rules, on the real tree layout with the mouse set by hand
// (960 x 540 window pixels onto the 960 x 540 view, nothing drawn).
#include <gtest/gtest.h>

#include <cmath>

#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/mouse_state.h"
#include "platform/window.h"
#include "progression/prestige_tree.h"
#include "state/game_state.h"
#include "ui/hud/prestige_tree_view.h"
#include "ui/ui_root.h"

namespace {

class PrestigeView : public testing::Test {
protected:
    void SetUp() override {
        game_state = GameState{};
        build_prestige_tree_layout();
        game_state.prestige_purchases.assign(game_content.prestige_tree_nodes.size(), PrestigePurchase{});
        game_state.ui.hud_view = hud_view_prestige;
        virtual_half_width = 480, virtual_half_height = 270;
        window_width = 960, window_height = 540, window_aspect = 960.0f / 540.0f;
        mouse_in_client = true;
        left_button_down = middle_button_down = false;
        bounds();
    }
    void TearDown() override {
        game_state = GameState{};
        left_button_down = middle_button_down = false;
        mouse_wheel_delta = 0;
    }

    // The pointer at a whole virtual point.
    static void point_at(int x, int y) { mouse_x = x + 480, mouse_y = 270 - y; }

    void bounds() {
        const auto& nodes = game_content.prestige_tree_nodes;
        lo_x = hi_x = nodes[0].x, lo_y = hi_y = nodes[0].y;
        for (const PrestigeTreeNode& n : nodes) {
            lo_x = std::min(lo_x, n.x), hi_x = std::max(hi_x, n.x);
            lo_y = std::min(lo_y, n.y), hi_y = std::max(hi_y, n.y);
        }
    }

    // Each edge of the view has at least 180 units of tree inside it.
    void expect_tree_fills_view() const {
        const SessionUiState& ui = game_state.ui;
        const float z = ui.prestige_view_zoom, px = ui.prestige_view_pan[0], py = ui.prestige_view_pan[1];
        EXPECT_LE(px + lo_x * z, -480 + 180 + 1e-3f);
        EXPECT_GE(px + hi_x * z, 480 - 180 - 1e-3f);
        EXPECT_LE(py + lo_y * z, -270 + 180 + 1e-3f);
        EXPECT_GE(py + hi_y * z, 270 - 180 - 1e-3f);
    }

    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
};

TEST_F(PrestigeView, TheTreeNeverFitsTheViewWhileASmallBoxIsCentred) {
    // The real tree is about 3295 x 2492 units: even at zoom 0.25 it needs
    // more than the view, so the pan is clamped, never centred.
    EXPECT_NEAR(hi_x - lo_x, 3295, 1);
    EXPECT_NEAR(hi_y - lo_y, 2492, 1);
    struct Case {
        float pan, lo, hi, half, zoom, expected;
    };
    const Case cases[] = {
        // The tree's x axis at the smallest zoom: pans inside the range stay.
        {0, lo_x, hi_x, 480, 0.25f, 0},
        {1000, lo_x, hi_x, 480, 0.25f, -480 - lo_x * 0.25f + 180},
        {-1000, lo_x, hi_x, 480, 0.25f, 480 - hi_x * 0.25f - 180},
        // Its y axis: the root may not drop more than 180 units above the bottom edge.
        {0, lo_y, hi_y, 270, 0.25f, -270 - lo_y * 0.25f + 180},
        {-181, lo_y, hi_y, 270, 1, -181},
        {-5000, lo_y, hi_y, 270, 4, -5000},
        {-20000, lo_y, hi_y, 270, 4, 270 - hi_y * 4 - 180},
        // Boxes that fit with 180 to spare on both sides are centred, whatever the pan.
        {123, -100, 100, 480, 1, 0},
        {-50, 0, 200, 480, 2, -200},
        {7, 0, 600, 480, 1, -300},  // exactly fits
        // One unit too wide: clamped into the one-unit range.
        {7, 0, 601, 480, 1, -300},
        {-400, 0, 601, 480, 1, -301},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clamp_tree_axis(c.pan, c.lo, c.hi, c.half, c.zoom), c.expected)
            << c.pan << " in " << c.lo << ".." << c.hi << " at " << c.zoom;

    for (float zoom : {0.25f, 0.5f, 1.0f, 4.0f})
        for (float pan : {-1e5f, 0.0f, 1e5f}) {
            game_state.ui.prestige_view_zoom = zoom;
            game_state.ui.prestige_view_pan[0] = game_state.ui.prestige_view_pan[1] = pan;
            clamp_prestige_view(zoom);
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " pan " << pan);
            expect_tree_fills_view();
        }
}

TEST_F(PrestigeView, TheWheelZoomsAboutThePointerWithinItsLimits) {
    SessionUiState& ui = game_state.ui;
    point_at(40, -22);
    // The tree point under the pointer before the wheel.
    const float tx = (40 - ui.prestige_view_pan[0]) / ui.prestige_view_zoom;
    const float ty = (-22 - ui.prestige_view_pan[1]) / ui.prestige_view_zoom;
    for (int32_t delta : {120, 240, -360}) {
        mouse_wheel_delta = delta;
        const float before = ui.prestige_view_zoom;
        EXPECT_TRUE(draw_prestige_tree(ui_wheel));
        EXPECT_NEAR(ui.prestige_view_zoom, before * std::pow(1.1f, delta / 120.0f), 1e-5f);
        EXPECT_NEAR(ui.prestige_view_pan[0] + ui.prestige_view_zoom * tx, 40, 1e-3f) << delta;
        EXPECT_NEAR(ui.prestige_view_pan[1] + ui.prestige_view_zoom * ty, -22, 1e-3f) << delta;
    }

    // Far out the clamp takes over, and the zoom stops at its limits.
    mouse_wheel_delta = -120 * 40;
    EXPECT_TRUE(draw_prestige_tree(ui_wheel));
    EXPECT_FLOAT_EQ(ui.prestige_view_zoom, 0.25f);
    expect_tree_fills_view();
    mouse_wheel_delta = 120 * 60;
    EXPECT_TRUE(draw_prestige_tree(ui_wheel));
    EXPECT_FLOAT_EQ(ui.prestige_view_zoom, 4.0f);
    expect_tree_fills_view();

    // Under an overlay the wheel is not the tree's.
    ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    EXPECT_FALSE(draw_prestige_tree(ui_wheel));
    EXPECT_FLOAT_EQ(ui.prestige_view_zoom, 4.0f);
}

TEST_F(PrestigeView, APressStartsADragOnlyInsideTheDragRectangles) {
    SessionUiState& ui = game_state.ui;
    struct Case {
        int x, y;
        bool inside;
    };
    // The two rectangles: (-90, -162) 570 x 430 and (-480, -140) 440 x 408.
    const Case cases[] = {{-90, -162, true}, {479, 267, true}, {-91, -162, false}, {-200, -141, false},
                          {-480, -140, true}, {-41, 268, true}, {-300, -200, false}, {0, -250, false}};
    for (const Case& c : cases) {
        for (int32_t press : {int32_t(ui_left_down), int32_t(ui_middle_down)}) {
            ui.prestige_drag_button = PrestigeDrag::none;
            point_at(c.x, c.y);
            EXPECT_EQ(draw_prestige_tree(press), c.inside) << c.x << ", " << c.y;
            EXPECT_EQ(ui.prestige_drag_button,
                      c.inside ? (press == ui_left_down ? PrestigeDrag::left : PrestigeDrag::middle) : PrestigeDrag::none) << c.x << ", " << c.y;
        }
    }

    // With an overlay open nothing starts.
    ui.prestige_drag_button = PrestigeDrag::none;
    ui.overlay_stack = {OVERLAY_TRIALS};
    point_at(100, 0);
    EXPECT_FALSE(draw_prestige_tree(ui_left_down));
    EXPECT_FALSE(draw_prestige_tree(ui_middle_down));
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::none);
}

TEST_F(PrestigeView, ADragFollowsThePointerUntilItsOwnButtonIsReleased) {
    SessionUiState& ui = game_state.ui;
    point_at(100, 0);
    middle_button_down = true;
    ASSERT_TRUE(draw_prestige_tree(ui_middle_down));
    ASSERT_EQ(ui.prestige_drag_button, PrestigeDrag::middle);
    point_at(60, -30);
    EXPECT_FALSE(draw_prestige_tree(ui_paint));
    EXPECT_FLOAT_EQ(ui.prestige_view_pan[0], -40);
    EXPECT_FLOAT_EQ(ui.prestige_view_pan[1], -211);

    // Releasing the left button meanwhile does not end the middle drag.
    EXPECT_FALSE(draw_prestige_tree(ui_left_up));
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::middle);

    // The clamp holds while dragging far.
    point_at(479, 260);
    draw_prestige_tree(ui_paint);
    expect_tree_fills_view();

    middle_button_down = false;
    EXPECT_TRUE(draw_prestige_tree(ui_middle_up));
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::none);

    // A left drag ends on its release, and one whose button was let go
    // elsewhere (outside the window) ends on the next event.
    point_at(0, 0);
    left_button_down = true;
    ASSERT_TRUE(draw_prestige_tree(ui_left_down));
    left_button_down = false;
    EXPECT_TRUE(draw_prestige_tree(ui_left_up));
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::none);
    left_button_down = true;
    ASSERT_TRUE(draw_prestige_tree(ui_left_down));
    left_button_down = false;
    EXPECT_TRUE(draw_prestige_tree(ui_paint));
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::none);
}

TEST_F(PrestigeView, TheCloseButtonGoesBackToTheLastVendorView) {
    game_state.ui.previous_hud_view = hud_view_of_vendor(vendor_blacksmith);
    return_to_previous_view(nullptr);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
}

}  // namespace
