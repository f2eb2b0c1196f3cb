/*
 * Builds a chained arrow along a quadratic curve, in one pass per call. The curve is first
 * measured with short chords, then shortened so the links end before the tip; connectors are drawn
 * next, chain links over them, and the head last at the exact end point. Each piece goes through
 * the shared current sprite, which is reset before it is filled in.
 */
#include "ui/curved_arrow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/current_sprite.h"

namespace {

Vec2 bezier_point(Vec2 s, Vec2 c, Vec2 e, float t) {
    const float u = 1 - t;
    return {u * u * s.x + 2 * u * t * c.x + t * t * e.x, u * u * s.y + 2 * u * t * c.y + t * t * e.y};
}

Vec2 bezier_tangent(Vec2 s, Vec2 c, Vec2 e, float t) {
    return {2 * (1 - t) * (c.x - s.x) + 2 * t * (e.x - c.x), 2 * (1 - t) * (c.y - s.y) + 2 * t * (e.y - c.y)};
}

// Resetting first keeps scale, rotation and colour of an earlier sprite from leaking into this
// piece. An animation without frames draws nothing.
void draw_piece(const SpriteAnimation& animation, Vec2 at, float depth, float rotation, float sx, float sy) {
    if (animation.frames.empty()) return;
    reset_current_sprite();
    set_sprite_first_frame(animation);
    scale_sprite(sx, sy);
    current_sprite.position = {at.x, at.y, depth};
    current_sprite.rotation = rotation;
    current_sprite.colour = {1, 1, 1, 1};
    draw_sprite();
}

}  // namespace

void draw_curved_arrow(const SpriteAnimation& connector, const SpriteAnimation& chain, const SpriteAnimation& head,
                       Vec3 start, Vec2 end, int segments, float bend, float scale) {
    const Vec2 s = {start.x, start.y};
    const float length = std::hypot(end.x - s.x, end.y - s.y);
    if (length <= 0.001f || segments < 1) return;
    // The control point sits straight above the start, at most 0.65 of the length up: with length
    // 100, a bend of 90 becomes 65. Without bend it is the midpoint, which makes the curve a
    // straight line.
    const Vec2 c = bend == 0 ? Vec2{(s.x + end.x) / 2, (s.y + end.y) / 2} : Vec2{s.x, s.y + std::min(bend, 0.65f * length)};
    constexpr float quarter_turn = std::numbers::pi_v<float> / 2;
    // Leave room for the head: the links stop short of the tip.
    float curve_length = 0;
    Vec2 previous = s;
    for (int i = 1; i <= 32; ++i) {
        const Vec2 p = bezier_point(s, c, end, float(i) / 32);
        curve_length += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
    }
    // With a curve of 200, a head 40 high and scale 1, 185 is usable, so the links stop at t =
    // 0.925. If nothing is left, only the head is drawn.
    const float usable = curve_length - 0.375f * float(head.height) * scale;
    if (usable > 0.001f) {
        const float last = usable / curve_length;
        for (int i = 0; i < segments; ++i) {
            const Vec2 a = bezier_point(s, c, end, last * float(i) / float(segments));
            const Vec2 b = bezier_point(s, c, end, last * float(i + 1) / float(segments));
            const float gap = std::hypot(b.x - a.x, b.y - a.y);
            // A zero height would divide by zero in the stretch below.
            if (gap <= 0.001f || connector.height == 0) continue;
            draw_piece(connector, {(a.x + b.x) / 2, (a.y + b.y) / 2}, start.z,
                       std::atan2(b.y - a.y, b.x - a.x) - quarter_turn, scale, gap / float(connector.height));
        }
        // Runs one past the connectors, so 4 segments get 5 links, one at each joint and both
        // ends.
        for (int i = 0; i <= segments; ++i) {
            const float t = last * float(i) / float(segments);
            const Vec2 tangent = bezier_tangent(s, c, end, t);
            draw_piece(chain, bezier_point(s, c, end, t), start.z, std::atan2(tangent.y, tangent.x) - quarter_turn,
                       scale, scale);
        }
    }
    // The tangent at t = 1 reduces to twice the vector from control point to end. Subtracting a
    // quarter turn gives rotation 0 to a piece heading straight up.
    draw_piece(head, end, start.z, std::atan2(2 * (end.y - c.y), 2 * (end.x - c.x)) - quarter_turn, scale, scale);
}
