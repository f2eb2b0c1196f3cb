// The mission hand's geometry (fan, lift, push, hit test) and its tweens,
// without a window.
#include "ui/cards/card_hand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/app.h"
#include "platform/mouse_state.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace {

constexpr float W = 130, H = 180;
constexpr float degree = std::numbers::pi_v<float> / 180;

// The mouse at a virtual point of a 960 x 540 window.
void put_mouse(Vec2 v) {
    window_width = 960;
    window_height = 540;
    window_aspect = 960.0f / 540.0f;
    virtual_half_width = 480;
    virtual_half_height = 270;
    mouse_in_client = true;
    mouse_x = int(std::lround(v.x + 480));
    mouse_y = int(std::lround(270 - v.y));
}

TEST(HandFan, SmallHandsSitCentredOnSevenSlotsLargeOnesSpanTheFan) {
    const float outer_drop = H * 4 * (1 - std::cos(15 * degree));
    struct Case {
        int32_t count, index;
        float angle_degrees, x, y;
    };
    const float g7 = (600 - W) / 6, g10 = (600 - W) / 9;
    const Case cases[] = {
        {1, 0, 0, -W / 2, -360},                             // the middle slot
        {2, 0, -2.5f, -W / 2 - g7 / 2, -360 - H * 4 * (1 - std::cos(2.5f * degree))},
        {3, 2, 5, -W / 2 + g7, -360 - H * 4 * (1 - std::cos(5 * degree))},
        {7, 0, -15, -300, -360 - outer_drop},                // the outermost slots
        {7, 6, 15, 300 - W, -360 - outer_drop},
        {10, 0, -15, -300, -360 - outer_drop},               // every card its own slot
        {10, 9, 15, 300 - W, -360 - outer_drop},
        {10, 5, 15.0f / 9, -300 + 5 * g10, -360 - H * 4 * (1 - std::cos(15.0f / 9 * degree))},
    };
    for (const Case& c : cases) {
        const CardPlacement p = hand_card_fan_slot(c.index, c.count, W, H);
        EXPECT_NEAR(p.angle, c.angle_degrees * degree, 1e-5f) << c.count << "/" << c.index;
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.count << "/" << c.index;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << c.count << "/" << c.index;
        EXPECT_FLOAT_EQ(p.z, 9);
        EXPECT_FLOAT_EQ(p.pivot_x, p.x + W / 2);
        EXPECT_FLOAT_EQ(p.pivot_y, p.y);
    }
    // Up to seven cards keep the seven-slot spacing; from eight on it shrinks.
    for (int32_t n = 1; n <= 12; ++n) {
        const float spacing = n >= 2 ? hand_card_fan_slot(1, n, W, H).x - hand_card_fan_slot(0, n, W, H).x : g7;
        EXPECT_NEAR(spacing, (600 - W) / float(std::max(n, 7) - 1), 1e-3f) << n;
        const CardPlacement first = hand_card_fan_slot(0, n, W, H), last = hand_card_fan_slot(n - 1, n, W, H);
        EXPECT_NEAR(first.x + last.x + W, 0, 1e-3f) << n << " cards are centred";
    }
}

TEST(HandFan, ALiftedCardStandsStraightAboveWhereItsAnchorWasDrawn) {
    // The middle card rises straight up.
    const CardPlacement middle = lift_hand_card(W, H, hand_card_fan_slot(3, 7, W, H));
    EXPECT_NEAR(middle.x, -W / 2, 1e-3f);
    EXPECT_FLOAT_EQ(middle.y, -104 - 0.75f * H);
    EXPECT_FLOAT_EQ(middle.z, 9 - 0.1f);
    EXPECT_EQ(middle.angle, 0);
    EXPECT_FLOAT_EQ(middle.pivot_x, 0);
    EXPECT_FLOAT_EQ(middle.pivot_y, middle.y);
    // The leftmost card leans out to the left, so its anchor (and the lifted
    // card) lies left of its pivot.
    const CardPlacement fan = hand_card_fan_slot(0, 7, W, H);
    const CardPlacement lifted = lift_hand_card(W, H, fan);
    EXPECT_NEAR(lifted.pivot_x, fan.pivot_x - 0.75f * H * std::sin(15 * degree), 1e-3f);
    EXPECT_NEAR(lifted.x, lifted.pivot_x - W / 2, 1e-3f);
}

TEST(HandFan, NeighboursOfTheLiftedCardMakeRoomFadingOverFiveCards) {
    const float g = (600 - W) / 9;  // ten cards
    const float full = W - 20 - g;
    struct Case {
        int32_t index, lifted;
        float share;
    };
    const Case cases[] = {{4, 4, 0}, {3, 4, -1}, {5, 4, 1}, {6, 4, 0.8f}, {0, 4, -0.4f},
                          {5, 0, 0.2f}, {6, 0, 0}, {9, 0, 0}, {2, -1, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(hand_card_push(c.index, c.lifted, 10, W), c.share * full, 1e-3f) << c.index << " of " << c.lifted;
}

TEST(HandFan, RotationAndTheHitTestFollowTheCardAsDrawn) {
    const Vec2 turned = rotate_point_about({3, 3}, {2, 3}, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(turned.x, 2, 1e-6f);
    EXPECT_NEAR(turned.y, 4, 1e-6f);

    // The leftmost card leans out to the left: its drawn top-left corner lies
    // left of and below where the upright card's would be.
    const CardPlacement p = hand_card_fan_slot(0, 7, W, H);
    const Vec2 pivot = {p.pivot_x, p.pivot_y};
    const Vec2 near_corner = {p.x + 2, p.y + H - 2};
    const Vec2 drawn = rotate_point_about(near_corner, pivot, -p.angle);
    EXPECT_LT(drawn.x, near_corner.x);
    put_mouse(drawn);
    EXPECT_TRUE(mouse_in_rotated_rect(p, W, H));
    // The same corner leaning the other way is off the card.
    put_mouse(rotate_point_about(near_corner, pivot, p.angle));
    EXPECT_FALSE(mouse_in_rotated_rect(p, W, H));
    put_mouse({p.pivot_x, p.pivot_y + H / 2});
    EXPECT_TRUE(mouse_in_rotated_rect(p, W, H));
    mouse_in_client = false;
    EXPECT_FALSE(mouse_in_rotated_rect(p, W, H));
    mouse_in_client = true;
}

TEST(HandMotion, RetargetingRestartsFromWhereTheCardIsAndOnlyForANewGoal) {
    game_time = 10;
    HandCardMotion m;
    retarget_hand_motion(m, {100, 50, 9, 150, 50, 0.25f}, 0);  // at once
    EXPECT_FALSE(m.position.active);
    EXPECT_FLOAT_EQ(m.position.position.x, 100);
    EXPECT_FLOAT_EQ(m.pivot.position.x, 150);
    EXPECT_FLOAT_EQ(m.rotation.position.x, 0.25f);
    EXPECT_FLOAT_EQ(m.z, 9);

    retarget_hand_motion(m, {200, 50, 9, 250, 50, 0}, 1.0);
    game_time += 0.5;
    update_tween(m.position);
    const float halfway = 100 + 100 * ease_out_expo(0.5f);
    EXPECT_NEAR(m.position.position.x, halfway, 1e-3f);
    // The same goal again goes on where it was.
    retarget_hand_motion(m, {200, 50, 9, 250, 50, 0}, 1.0);
    EXPECT_DOUBLE_EQ(m.position.elapsed, 0.5);
    // A new goal starts from the current value, on the clock of now.
    retarget_hand_motion(m, {300, 50, 9, 350, 50, 0}, 1.0);
    EXPECT_FLOAT_EQ(m.position.from.x, halfway);
    EXPECT_DOUBLE_EQ(m.position.elapsed, 0);
    game_time += 1.0;
    update_tween(m.position);
    EXPECT_FLOAT_EQ(m.position.position.x, 300);
    EXPECT_FALSE(m.position.active);
    game_time = 0;
}

TEST(HandScreen, OutsideThePlayPhaseOrWithAnEmptyHandItDrawsNothing) {
    game_state = GameState{};
    SpriteBatch batch;
    current_batch = &batch;
    bound_textures.assign(3, 0u);
    struct Case {
        MissionPhase phase;
        size_t cards;
    };
    using enum MissionPhase;
    for (const Case c : {Case{hand, 0}, Case{choosing, 3}, Case{hero_played, 3}}) {
        game_state.mission_phase = c.phase;
        game_state.mission_hand.assign(c.cards, Card{});
        for (int32_t event : {ui_paint, ui_left_down, ui_left_up}) EXPECT_FALSE(draw_card_hand_screen(event)) << int32_t(c.phase) << "/" << c.cards;
        EXPECT_EQ(batch.vertex_count, 0u) << int32_t(c.phase) << "/" << c.cards;
    }
    current_batch = nullptr;
    game_state = GameState{};
}

}  // namespace
