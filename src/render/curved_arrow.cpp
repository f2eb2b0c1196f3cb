/*
 * Places sprites along a quadratic curve whose control point is worked out from the bend. Points
 * and tangents are looked up by distance along the curve, so equal steps give equal spacing.
 * Connectors are drawn first, then the links, then the head, and each piece passes through
 * draw_piece, which overwrites the shared current_sprite.
 */
#include "render/curved_arrow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/current_sprite.h"

namespace {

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
    // Written as a negation so that a NaN length also stops here.
    if (!(length > 0.001f)) return;
    // A bent arrow's control point sits straight above the start: with length 100, a bend of 80 is
    // cut to 65. A negative bend is not capped.
    const Vec2 c = bend == 0 ? Vec2{(s.x + end.x) / 2, (s.y + end.y) / 2} : Vec2{s.x, s.y + std::min(bend, 0.65f * length)};
    constexpr float quarter_turn = std::numbers::pi_v<float> / 2;
    // The links stop short of the tip, leaving room for the head.
    const float usable = quad_bezier_length(s, c, end) - 0.375f * float(head.height) * scale;
    if (usable > 0.001f && segments >= 1) {
        const float step = usable / float(segments);
        Vec2 a = s;
        for (int i = 0; i < segments; ++i) {
            const Vec2 b = quad_bezier_point_at(s, c, end, step * float(i + 1));
            const float gap = std::hypot(b.x - a.x, b.y - a.y);
            // The connector's height is stretched over the gap: a gap of 30 with height 20 gives
            // 1.5.
            if (gap > 0.001f && connector.height != 0)
                draw_piece(connector, {(a.x + b.x) / 2, (a.y + b.y) / 2}, start.z,
                           std::atan2(b.y - a.y, b.x - a.x) - quarter_turn, scale, gap / float(connector.height));
            a = b;
        }
        // One link more than there are segments, because both ends get one.
        for (int i = 0; i <= segments; ++i) {
            const float at = step * float(i);
            const Vec2 tangent = quad_bezier_tangent_at(s, c, end, at);
            draw_piece(chain, quad_bezier_point_at(s, c, end, at), start.z,
                       std::atan2(tangent.y, tangent.x) - quarter_turn, scale, scale);
        }
    }
    // A quadratic curve ends heading from its control point to its end point.
    draw_piece(head, end, start.z, std::atan2(2 * (end.y - c.y), 2 * (end.x - c.x)) - quarter_turn, scale, scale);
}
