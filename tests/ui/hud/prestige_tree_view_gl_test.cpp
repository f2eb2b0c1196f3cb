// The prestige tree screen played through the real window: a save with the
// first three nodes bought, its lit and dim links, and the view moved by a
// drag and the wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "content/attributes.h"
#include "content/game_content.h"
#include "progression/prestige_tree.h"
#include "state/game_state.h"
#include "ui/hud/prestige_tree_view.h"
#include "ui_driver.h"

namespace {

// A new game in the prestige view with nodes 0, 1 and 2 bought.
bool start_with_three_nodes() {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    game_state.ui.overlay_stack.clear();
    game_state.ui.hud_view = hud_view_prestige;
    game_state.ui.previous_hud_view = hud_view_of_vendor(vendor_alchemist);
    for (uint32_t node : {0u, 1u, 2u}) game_state.prestige_purchases[node].bought = 1;
    run_frames(2);
    return true;
}

Vec2 tree_to_screen(float x, float y) {
    const SessionUiState& ui = game_state.ui;
    return {ui.prestige_view_pan[0] + ui.prestige_view_zoom * x, ui.prestige_view_pan[1] + ui.prestige_view_zoom * y};
}

// The screen point halfway along the link of nodes a and b.
Vec2 link_middle(uint32_t a, uint32_t b) {
    const auto& nodes = game_content.prestige_tree_nodes;
    return tree_to_screen((nodes[a].x + nodes[b].x) / 2, (nodes[a].y + nodes[b].y) / 2);
}

double mean_channel(const std::vector<double>& rgb) { return (rgb[0] + rgb[1] + rgb[2]) / 3; }

TEST(PrestigeTreeScreen, LinksBetweenReachableNodesGlowAndTheOthersStayDim) {
    ASSERT_TRUE(start_with_three_nodes());
    // Bought 0, 1, 2: reachable are those and their neighbours 3 and 4; 5 and 6 are not.
    ASSERT_TRUE(prestige_node_reachable(4));
    ASSERT_FALSE(prestige_node_reachable(6));
    const Screenshot shot = screenshot("nodes-0-1-2");

    const Vec2 lit = link_middle(0, 1), dim = link_middle(4, 6);
    const std::vector<double> lit_rgb = shot.mean(lit.x - 2, lit.y - 2, 4, 4);
    const std::vector<double> dim_rgb = shot.mean(dim.x - 2, dim.y - 2, 4, 4);
    // Beside the strips: the backdrop.
    const std::vector<double> ground = shot.mean(dim.x + 20, dim.y - 2, 4, 4);
    SCOPED_TRACE(testing::Message() << "lit " << mean_channel(lit_rgb) << " dim " << mean_channel(dim_rgb) << " ground "
                                    << mean_channel(ground));
    EXPECT_GT(mean_channel(lit_rgb), 150);
    EXPECT_GT(mean_channel(lit_rgb), 2.5 * mean_channel(dim_rgb));
    // The dim strip still shows over the backdrop.
    EXPECT_GT(mean_channel(dim_rgb), mean_channel(ground) + 5);
    // The glow is warm, not grey.
    EXPECT_GT(lit_rgb[0], lit_rgb[2]);

    // The strips lie behind the node buttons: at a node's centre its icon shows, not a strip.
    const Vec2 node1 = tree_to_screen(game_content.prestige_tree_nodes[1].x, game_content.prestige_tree_nodes[1].y);
    EXPECT_NE(shot.pixel(node1.x, node1.y), shot.pixel(lit.x, lit.y));

    // A hovered node shows its tooltip to its right.
    const Vec2 node3 = tree_to_screen(game_content.prestige_tree_nodes[3].x, game_content.prestige_tree_nodes[3].y);
    move_to(node3.x, node3.y);
    screenshot("node-3-tooltip");
}

TEST(PrestigeTreeScreen, DragAndWheelMoveTheTreeAndTheCloseButtonLeaves) {
    ASSERT_TRUE(start_with_three_nodes());
    SessionUiState& ui = game_state.ui;
    const float pan_x = ui.prestige_view_pan[0], pan_y = ui.prestige_view_pan[1];

    // Over the HUD's own corner (outside both drag rectangles) a drag moves nothing.
    drag(-200, -150, -150, -145);
    EXPECT_FLOAT_EQ(ui.prestige_view_pan[0], pan_x);
    EXPECT_FLOAT_EQ(ui.prestige_view_pan[1], pan_y);

    drag(200, 0, 160, -30);
    EXPECT_NEAR(ui.prestige_view_pan[0], pan_x - 40, 1);
    EXPECT_NEAR(ui.prestige_view_pan[1], pan_y - 30, 1);
    EXPECT_EQ(ui.prestige_drag_button, PrestigeDrag::none);

    // The middle button drags too.
    drag(160, -30, 200, 0, 4, SDL_BUTTON_MIDDLE);
    EXPECT_NEAR(ui.prestige_view_pan[0], pan_x, 1);
    EXPECT_NEAR(ui.prestige_view_pan[1], pan_y, 1);

    // One notch towards the screen zooms in about the pointer.
    move_to(40, -22);
    const float tx = (40 - ui.prestige_view_pan[0]) / ui.prestige_view_zoom;
    const float ty = (-22 - ui.prestige_view_pan[1]) / ui.prestige_view_zoom;
    wheel(1);
    EXPECT_NEAR(ui.prestige_view_zoom, 1.1f, 1e-5f);
    const Vec2 still = tree_to_screen(tx, ty);
    EXPECT_NEAR(still.x, 40, 1e-2f);
    EXPECT_NEAR(still.y, -22, 1e-2f);
    screenshot("zoomed");

    click(480 - 33, 270 - 33);
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_alchemist));
}

}  // namespace

namespace {

// A node's tooltip near the top of the view stays under the currency bar:
// the blight counter and the rest of the bar read as without it.
TEST(PrestigeTreeScreen, ANodesTooltipStaysUnderTheCurrencyBar) {
    ASSERT_TRUE(start_with_three_nodes());
    game_state.player_attributes[attribute_accursed_elf].value = 1;  // the blight counter shows
    game_state.blight = 1234;
    // The node nearest the top middle of the view, as the tree stands.
    const auto& nodes = game_content.prestige_tree_nodes;
    uint32_t top = 0;
    float best = 1e9f;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const Vec2 at = tree_to_screen(nodes[i].x, nodes[i].y);
        const float d = std::abs(at.x + 100) + std::abs(at.y - 200);
        if (at.y < 235 && d < best) best = d, top = i;
    }
    const Vec2 node = tree_to_screen(nodes[top].x, nodes[top].y);
    ASSERT_GT(node.y, 150);
    move_to(-300, -100);
    run_frames(1);
    auto bar = [](const Screenshot& shot) {
        const int left = virtual_to_window_x(-140), top_row = virtual_to_window_y(270);
        return crop_pixels(shot, left, top_row, virtual_to_window_x(140) - left, virtual_to_window_y(248) - top_row);
    };
    const std::vector<uint8_t> alone = bar(capture_frame());
    move_to(node.x, node.y);
    run_frames(1);
    EXPECT_TRUE(bar(screenshot("top-node-tooltip")) == alone);
}

}  // namespace
