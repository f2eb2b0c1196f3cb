#include "ui/cards/card_hand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "battle/camp/base_camp.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "platform/virtual_coords.h"
#include "render/curved_arrow.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

int32_t hand_hover_index = -1;
std::vector<HandCardMotion> hand_motions;

namespace {

constexpr float hand_scale = 1.3f;
constexpr float fan_width = 600;
constexpr float fan_depth = 9;
constexpr float raised_depth = 8.9f;  // the lifted and the held card lie over the fan
// Each later card lies this much in front of the one before: a little more
// than a card face's own depth (text, frame, art 0.02 apart), so one card's
// art never shows through the art window of the card over it.
constexpr float depth_step = 0.021f;
constexpr float park_y = -348;  // bottom edge of a held card parked over the battlefield

Vec2 virtual_mouse() { return {float(window_to_virtual_x(mouse_x)), float(window_to_virtual_y(mouse_y))}; }

CardPlacement current_placement(const HandCardMotion& m) {
    return {m.position.position.x, m.position.position.y, m.z, m.pivot.position.x, m.pivot.position.y,
            m.rotation.position.x};
}

// Puts a tween at `value` at once, stopped.
void jump_tween(Tween& tween, Vec2 value) {
    tween.position = value;
    tween.to = value;
    tween.active = false;
}

void jump_motion(HandCardMotion& m, const CardPlacement& p) {
    jump_tween(m.position, {p.x, p.y});
    jump_tween(m.pivot, {p.pivot_x, p.pivot_y});
    jump_tween(m.rotation, {p.angle, 0});
    m.z = p.z;
}

// Restarts `tween` toward `target` from where it is, unless it is already
// headed there.
void retarget_tween(Tween& tween, Vec2 target, double duration) {
    const Vec2 goal = tween.active ? tween.to : tween.position;
    const float dx = target.x - goal.x, dy = target.y - goal.y;
    if (dx * dx + dy * dy <= 1e-6f) return;
    if (duration <= 0) {
        jump_tween(tween, target);
        return;
    }
    tween.from = tween.position;
    tween.to = target;
    tween.duration = duration;
    tween.elapsed = 0;
    tween.easing = ease_out_expo;
    tween.active = true;
    tween.last_clock = game_time;
    tween.clock_started = true;
}

// Turns what is drawn under it by `angle` about `pivot`, the way a fan card
// leans: the reverse of rotate_point_about, so a negative angle leans left.
Mat4 lean_about(Vec2 pivot, float angle) {
    const float c = std::cos(-angle), s = std::sin(-angle);
    Mat4 m = mat4_identity();
    m.m[0][0] = c, m.m[0][1] = s;
    m.m[1][0] = -s, m.m[1][1] = c;
    m.m[3][0] = pivot.x - pivot.x * c + pivot.y * s;
    m.m[3][1] = pivot.y - pivot.x * s - pivot.y * c;
    return m;
}

// The middle of a card's upper quarter where it is drawn.
Vec2 anchor_point(const CardPlacement& p, float W, float H) {
    return rotate_point_about({p.x + W / 2, p.y + 0.75f * H}, {p.pivot_x, p.pivot_y}, -p.angle);
}

}  // namespace

Vec2 hand_card_size() {
    const SpriteAnimation& frame = ui_sprite("card-unit-common");
    return {hand_scale * float(frame.width), hand_scale * float(frame.height)};
}

CardPlacement hand_card_fan_placement(float s, float, float W, float H, float g, float l, float m) {
    CardPlacement p;
    p.angle = ((s - m) / m) * std::numbers::pi_v<float> / 12;
    p.x = s * g + l;
    p.y = -360 - (1 - std::cos(p.angle)) * H * 4;
    p.z = fan_depth;
    p.pivot_x = p.x + W / 2;
    p.pivot_y = p.y;
    return p;
}

namespace {

struct FanLayout {
    float slots, spacing, left, middle;
};

// At least seven slots, however few the cards, so a small hand sits in the
// middle of the fan instead of spreading over it.
FanLayout fan_layout(int32_t count, float W) {
    const float f = float(std::max(count, 7));
    const float g = (fan_width - W) / (f - 1);
    return {f, g, -((f - 1) * g + W) / 2, (f - 1) / 2};
}

}  // namespace

CardPlacement hand_card_fan_slot(int32_t index, int32_t count, float W, float H) {
    const FanLayout fan = fan_layout(count, W);
    const float s = float(index) + fan.middle - float(count - 1) / 2;
    return hand_card_fan_placement(s, fan.slots, W, H, fan.spacing, fan.left, fan.middle);
}

float hand_card_push(int32_t index, int32_t lifted, int32_t count, float W) {
    if (lifted < 0 || index == lifted) return 0;
    const float g = fan_layout(count, W).spacing;
    const int32_t away = std::abs(index - lifted);
    const float share = std::clamp(1 - float(away - 1) / 5, 0.0f, 1.0f);
    return (index > lifted ? 1.0f : -1.0f) * (W - 20 - g) * share;
}

Vec2 rotate_point_about(Vec2 point, Vec2 centre, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

CardPlacement lift_hand_card(float W, float H, const CardPlacement& placement) {
    const float ax = anchor_point(placement, W, H).x;
    CardPlacement lifted;
    lifted.x = ax - W / 2;
    lifted.y = -104 - 0.75f * H;
    lifted.z = placement.z - 0.1f;
    lifted.pivot_x = ax;
    lifted.pivot_y = lifted.y;
    lifted.angle = 0;
    return lifted;
}

bool mouse_in_rotated_rect(const CardPlacement& placement, float W, float H) {
    if (!mouse_in_client) return false;
    // The card is drawn leaning by the reverse turn (lean_about), so the
    // mouse is brought back by the angle itself before the upright test.
    const Vec2 p = rotate_point_about(virtual_mouse(), {placement.pivot_x, placement.pivot_y}, placement.angle);
    return placement.x <= p.x && p.x < placement.x + W && placement.y <= p.y && p.y < placement.y + H;
}

void retarget_hand_motion(HandCardMotion& motion, const CardPlacement& target, double duration) {
    retarget_tween(motion.position, {target.x, target.y}, duration);
    retarget_tween(motion.pivot, {target.pivot_x, target.pivot_y}, duration);
    retarget_tween(motion.rotation, {target.angle, 0}, duration);
    motion.z = target.z;
}

void draw_drag_arrow(Vec2 start) {
    const Vec2 mouse = virtual_mouse();
    const float half_w = float(virtual_half_width), half_h = float(virtual_half_height);
    const Vec2 end = {std::clamp(mouse.x, -half_w, half_w), std::clamp(mouse.y, -half_h / 2, 0.9f * half_h)};
    draw_curved_arrow(ui_sprite("arrow-connector"), ui_sprite("arrow-chain"), ui_sprite("arrow-head"),
                      {start.x, start.y, fan_depth}, end, 24, 265, 1);
}

bool draw_card_hand_screen(int32_t event) {
    GameState& g = game_state;
    if (g.mission_phase != MissionPhase::hand) return false;
    const int32_t n = int32_t(g.mission_hand.size());
    hand_motions.resize(size_t(n));
    if (hand_hover_index >= n) hand_hover_index = -1;
    for (HandCardMotion& m : hand_motions) {
        update_tween(m.offset);
        update_tween(m.position);
        update_tween(m.pivot);
        update_tween(m.rotation);
    }
    if (n == 0) return false;

    const Vec2 size = hand_card_size();
    const float W = size.x, H = size.y;
    auto fan = [&](int32_t i) {
        CardPlacement p = hand_card_fan_slot(i, n, W, H);
        const Vec2 push = hand_motions[size_t(i)].offset.position;
        p.x += push.x, p.pivot_x += push.x;
        p.y += push.y, p.pivot_y += push.y;
        return p;
    };

    // The lifted card keeps its lift while the mouse stays on it; otherwise
    // the card whose anchor is nearest the mouse among those under it.
    int32_t hover = -1;
    if (hand_hover_index >= 0 && mouse_in_rotated_rect(lift_hand_card(W, H, fan(hand_hover_index)), W, H)) {
        hover = hand_hover_index;
    } else {
        const Vec2 mouse = virtual_mouse();
        float best = 0;
        for (int32_t i = 0; i < n; ++i) {
            const CardPlacement p = fan(i);
            if (!mouse_in_rotated_rect(p, W, H)) continue;
            const Vec2 a = anchor_point(p, W, H);
            const float d = (a.x - mouse.x) * (a.x - mouse.x) + (a.y - mouse.y) * (a.y - mouse.y);
            if (hover < 0 || d < best) hover = i, best = d;
        }
    }
    hand_hover_index = hover;

    for (int32_t i = 0; i < n; ++i)
        retarget_tween(hand_motions[size_t(i)].offset, {hand_card_push(i, hover, n, W), 0}, 1.0);

    bool arrow = false;
    Vec2 arrow_start;
    for (int32_t i = 0; i < n; ++i) {
        HandCardMotion& m = hand_motions[size_t(i)];
        CardPlacement target;
        double duration = 0.3;
        const bool held = i == g.hand_drag_index;
        if (held) {
            const Vec2 mouse = virtual_mouse();
            const CardPlacement carried = {mouse.x - W / 2, mouse.y - H / 2, raised_depth, mouse.x, mouse.y, 0};
            if (mouse.y >= -float(virtual_half_height) / 2) {
                // Over the battlefield the card parks at the bottom centre and
                // the arrow shows where it will land.
                if (!m.armed) jump_motion(m, carried);
                target = {-W / 2, park_y, raised_depth, 0, park_y, 0};
                duration = 0.2;
                m.armed = true;
            } else {
                target = carried;
                duration = 0;
                m.armed = false;
            }
        } else {
            m.armed = false;
            if (i == hover) {
                target = lift_hand_card(W, H, fan(i));
                target.z = raised_depth;
                duration = 0.12;
            } else {
                target = fan(i);
            }
        }
        if (!m.placed) {
            jump_motion(m, target);
            m.placed = true;
        }
        retarget_hand_motion(m, target, duration);

        const CardPlacement now = current_placement(m);
        if (held && m.armed) {
            arrow = true;
            arrow_start = rotate_point_about({now.x + W / 2, now.y + H}, {now.pivot_x, now.pivot_y}, -now.angle);
        }
        push_transform(lean_about({now.pivot_x, now.pivot_y}, now.angle));
        // A raised card lies in front of the whole fan, whatever its place.
        const float depth = now.z < fan_depth ? raised_depth - float(n) * depth_step : fan_depth - float(i) * depth_step;
        const float corner[3] = {now.x, now.y, depth};
        const bool face_consumed = draw_card_face(event, g.mission_hand[size_t(i)], i, no_pick_index, corner,
                                                  hand_scale, 1, context_card_view, false);
        pop_transform();

        if (i == hover && event == ui_left_down) {
            // Priced on a sample unit from the presentation generator, so a
            // press leaves the battle's random numbers as they were.
            const Unit probe = card_sample_unit(g.mission_hand[size_t(i)], presentation_rng_state);
            if (camp_unit_power_cost(probe) <= int64_t(g.mission_power) && g.ui.overlay_stack.empty()) {
                play_click_sound();
                g.hand_drag_index = i;
            }
            return true;
        }
        if (face_consumed) return true;
    }
    if (arrow) draw_drag_arrow(arrow_start);
    return false;
}
