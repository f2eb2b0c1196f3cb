// The curved arrow: what it draws for degenerate, straight and bent arrows,
// read back from a recorded sprite batch.
#include "render/curved_arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "batch_quads.h"
#include "render_fixture.h"
#include "render/sprite_batch.h"

namespace {

SpriteAnimation arrow_piece(float u, uint32_t w, uint32_t h) {
    SpriteAnimation a;
    SpriteFrame f;
    f.uv = {u, 0, 0.05f, 0.05f};
    a.frames.push_back(f);
    a.width = w;
    a.height = h;
    return a;
}

struct ArrowQuads {
    std::vector<Quad> connectors, links, heads;
};

ArrowQuads record_arrow(Vec2 start, Vec2 end, int segments, float bend) {
    static const SpriteAnimation connector = arrow_piece(0.1f, 6, 16), chain = arrow_piece(0.3f, 12, 12),
                                 head = arrow_piece(0.5f, 20, 20);
    SpriteBatch batch;
    current_batch = &batch;
    bound_textures.assign(3, 0u);
    draw_flags = 0;
    draw_curved_arrow(connector, chain, head, {start.x, start.y, 9}, end, segments, bend, 1);
    current_batch = nullptr;
    ArrowQuads out;
    for (const Quad& q : quads(batch)) (q.u < 0.2f ? out.connectors : q.u < 0.4f ? out.links : out.heads).push_back(q);
    return out;
}

float gap(const Quad& a, const Quad& b) { return std::hypot(b.cx() - a.cx(), b.cy() - a.cy()); }

// The arrow draws under an empty clip, flag and transform state.
using CurvedArrow = DrawTest;

TEST_F(CurvedArrow, PointsAThousandthApartOrCloserDrawNothing) {
    for (Vec2 end : {Vec2{100, 100}, Vec2{100.0007f, 100.0007f}, Vec2{100.001f, 100}}) {
        const ArrowQuads q = record_arrow({100, 100}, end, 24, 265);
        EXPECT_TRUE(q.connectors.empty() && q.links.empty() && q.heads.empty()) << end.x << ", " << end.y;
    }
    // Just past the limit the head shows (the links have no room yet).
    EXPECT_EQ(record_arrow({100, 100}, {100.01f, 100}, 24, 0).heads.size(), 1u);
}

TEST_F(CurvedArrow, ABendOfZeroIsAStraightChainEndingShortOfTheHead) {
    const ArrowQuads q = record_arrow({-100, -50}, {200, -50}, 10, 0);
    ASSERT_EQ(q.connectors.size(), 10u);
    ASSERT_EQ(q.links.size(), 11u);
    ASSERT_EQ(q.heads.size(), 1u);
    for (const Quad& link : q.links) EXPECT_NEAR(link.cy(), -50, 0.01f);
    EXPECT_NEAR(q.links.front().cx(), -100, 0.01f);
    // The usable length leaves 0.375 of the head's height free at the tip.
    EXPECT_NEAR(q.links.back().cx(), 200 - 0.375f * 20, 0.05f);
    EXPECT_NEAR(q.heads[0].cx(), 200, 0.01f);
    // Each connector spans exactly the step between its two links.
    for (const Quad& c : q.connectors) EXPECT_NEAR(c.x1 - c.x0, (300 - 7.5f) / 10, 0.05f);
}

TEST_F(CurvedArrow, LinksOfABentArrowAreEvenlySpacedAlongTheCurve) {
    // A steep bend: sampled by its parameter, the links would bunch near the
    // start and spread toward the end by nearly a factor of two.
    const ArrowQuads q = record_arrow({0, 0}, {200, 0}, 12, 200);
    ASSERT_EQ(q.links.size(), 13u);
    float shortest = 1e9f, longest = 0;
    for (size_t i = 1; i < q.links.size(); ++i) {
        shortest = std::min(shortest, gap(q.links[i - 1], q.links[i]));
        longest = std::max(longest, gap(q.links[i - 1], q.links[i]));
    }
    EXPECT_LT(longest / shortest, 1.03f);
    // The curve rises toward its control point (0, 130) before it comes down.
    float highest = 0;
    for (const Quad& link : q.links) highest = std::max(highest, link.cy());
    EXPECT_GT(highest, 40);
    EXPECT_NEAR(q.heads[0].cx(), 200, 0.01f);
    EXPECT_NEAR(q.heads[0].cy(), 0, 0.01f);
}

}  // namespace
