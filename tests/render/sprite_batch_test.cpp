/*
 * Checks how quads, partial quads and lines become vertices and draw commands in a sprite batch,
 * and how several batches are joined when submitted. Drawing reads shared global state: the
 * current batch, the draw flags, the bound textures and the clip, scissor and transform stacks. A
 * draw appends vertices to the current batch, and closing a command covers the vertices added
 * since the last close, extending the previous command when the state still matches. Several cases
 * draw one shape along two paths and compare the results, clearing the batch between the runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/sprite_submit.h"
#include "render_fixture.h"

namespace {

// One float epsilon. Quads pull their texture coordinates inwards by this much on each side, so
// the expected edges below are written with + e or - e.
constexpr float e = 1.1920929e-7f;
const Colour red{1, 0, 0, 1};

// Starts inside out, so the first vertex replaces the limits. For an empty range the minimum stays
// above the maximum.
struct Bounds {
    float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;
};

Bounds bounds_of(const SpriteBatch& b, uint64_t first, uint64_t count) {
    Bounds r;
    for (uint64_t i = first; i < first + count; ++i) {
        r.min_x = std::min(r.min_x, b.vertices[i].position[0]);
        r.max_x = std::max(r.max_x, b.vertices[i].position[0]);
        r.min_y = std::min(r.min_y, b.vertices[i].position[1]);
        r.max_y = std::max(r.max_y, b.vertices[i].position[1]);
    }
    return r;
}

using SpriteBatchTest = DrawTest;

TEST_F(SpriteBatchTest, QuadHasSixVerticesInCornerOrderWithInsetTexture) {
    // Has bits on both sides of the 32-bit boundary: the vertices carry the low half, 0x4000,
    // while the command keeps the full 64-bit value.
    draw_flags = 0x1234500004000ull;
    emit_quad({10, 20, 5}, {4, 2}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.25f, 0.5f, 0.5f, 0.25f}, 0.0f);
    ASSERT_EQ(batch.vertex_count, 6u);
    // Signs of the six corners: right bottom, left bottom, right top, then right top, left bottom,
    // left top. Here y grows upwards and v downwards, so a sign of -1 in sy pairs with the bottom
    // texture edge. Vertex 0 lands at (14, 18).
    const float sx[6] = {1, -1, 1, 1, -1, -1}, sy[6] = {-1, -1, 1, 1, -1, 1};
    const float left = 0.25f + e, right = 0.75f - e, top = 0.5f + e, bottom = 0.75f - e;
    const float u[6] = {right, left, right, right, left, left};
    const float v[6] = {bottom, bottom, top, top, bottom, top};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertex(i).position[0], 10 + 4 * sx[i]);
        EXPECT_EQ(vertex(i).position[1], 20 + 2 * sy[i]);
        EXPECT_EQ(vertex(i).position[2], 5);
        EXPECT_EQ(vertex(i).colour[3], 0.4f);
        EXPECT_EQ(vertex(i).uv[0], u[i]);
        EXPECT_EQ(vertex(i).uv[1], v[i]);
        EXPECT_EQ(vertex(i).normal[2], -1.0f);
        EXPECT_EQ(vertex(i).flags, 0x4000u);
    }
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].vertex_count, 6u);
    EXPECT_EQ(batch.commands[0].draw_flags, 0x1234500004000ull);
    // The next command starts behind the six vertices already covered, so closing again would have
    // nothing to add.
    EXPECT_EQ(batch.open_command_start, 6u);
}

TEST_F(SpriteBatchTest, NoCurrentBatchDrawsNothing) {
    current_batch = nullptr;
    emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
    emit_partial_quad({0, 0, 0}, {1, 1}, red, {}, 0.5f);
    draw_line({0, 0, 0}, {5, 5, 0}, 1, red);
    close_draw_command();
    EXPECT_EQ(batch.vertex_count, 0u);
    EXPECT_TRUE(batch.commands.empty());
}

// Only depth class, textures and scissor split commands; low flag bits ride
// in the vertices.
TEST_F(SpriteBatchTest, CommandsMergeUnlessDepthClassTexturesOrScissorChange) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which means a change
        // can act only on global state.
        void (*change)();
        size_t commands;
    };
    const Case cases[] = {
        {"low flag bits", [] { draw_flags = 0x20000; }, 1},
        {"bit 32", [] { draw_flags = draw_flag_no_depth_write; }, 2},
        {"bit 33", [] { draw_flags = draw_flag_no_depth; }, 2},
        {"textures", [] { bound_textures = {0, 0, 1}; }, 2},
        {"scissor", [] { push_scissor_rect({0, 0, 0.5f, 0.5f}); }, 2},
        {"same scissor pushed again", [] { push_scissor_rect({}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's set-up again by hand, because the cases share one test body and each
        // leaves its flags, textures or scissor behind.
        SetUp();
        clear_sprite_batch(batch);
        emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
        c.change();
        emit_quad({5, 0, 0}, {1, 1}, red, {}, 0.0f);
        ASSERT_EQ(batch.commands.size(), c.commands);
        // Holds for both outcomes: a merged command is 0 + 12, and the second of two split
        // commands is 6 + 6.
        EXPECT_EQ(batch.commands.back().first_vertex + batch.commands.back().vertex_count, 12u);
    }
    // Both depth bits together are still the no-depth class.
    SetUp();
    clear_sprite_batch(batch);
    draw_flags = draw_flag_no_depth;
    emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
    draw_flags = draw_flag_no_depth | draw_flag_no_depth_write;
    emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
    EXPECT_EQ(batch.commands.size(), 1u);
}

TEST_F(SpriteBatchTest, QuadOutsideClipEmitsNothingAndHalfInsideKeepsHalfItsTexture) {
    push_clip_rect({0, -100, 100, 200});
    // Covers x from -60 to -40, entirely left of the clip edge at 0.
    emit_quad({-50, 0, 0}, {10, 10}, red, {0, 0, 1, 1}, 0.0f);
    EXPECT_EQ(batch.vertex_count, 0u);
    EXPECT_TRUE(batch.commands.empty());

    // Straddles x = 0: the right half stays with the right half of the texture.
    emit_quad({0, 0, 0}, {10, 10}, red, {0.2f, 0.4f, 0.4f, 0.2f}, 0.0f);
    ASSERT_EQ(batch.vertex_count, 6u);
    Bounds b = bounds_of(batch, 0, 6);
    EXPECT_EQ(b.min_x, 0);
    EXPECT_EQ(b.max_x, 10);
    EXPECT_EQ(b.min_y, -10);
    EXPECT_EQ(b.max_y, 10);
    EXPECT_FLOAT_EQ(vertex(1).uv[0], 0.4f + e);  // left
    EXPECT_FLOAT_EQ(vertex(0).uv[0], 0.6f - e);  // right
    EXPECT_FLOAT_EQ(vertex(2).uv[1], 0.4f + e);  // top
    EXPECT_FLOAT_EQ(vertex(0).uv[1], 0.6f - e);  // bottom

    // Cut at y = 0 from above: v runs downward, so the top half of the
    // texture (its first rows) is what remains.
    clear_sprite_batch(batch);
    // The old rectangle has to go first, since a push intersects with what is already on the
    // stack. The new one keeps y from 0 to 10, which leaves v from 0.4 to 0.5 of the original 0.4
    // to 0.6.
    pop_clip_rect();
    push_clip_rect({-100, 0, 200, 100});
    emit_quad({0, 0, 0}, {10, 10}, red, {0, 0.4f, 1, 0.2f}, 0.0f);
    ASSERT_EQ(batch.vertex_count, 6u);
    EXPECT_FLOAT_EQ(vertex(2).uv[1], 0.4f + e);
    EXPECT_FLOAT_EQ(vertex(0).uv[1], 0.5f - e);
    EXPECT_EQ(bounds_of(batch, 0, 6).min_y, 0);
}

TEST_F(SpriteBatchTest, RotatedQuadUnderClipIsFannedButNotUnderTransform) {
    push_clip_rect({0, 0, 100, 100});
    // The value is 45 degrees in radians. It stands the square on a corner, so its corners lie on
    // the axes at a distance of 10 times the square root of 2, about 14.14.
    const float quarter_turn = 0.7853982f;
    emit_quad({0, 0, 0}, {10, 10}, red, {0, 0, 1, 1}, quarter_turn);
    ASSERT_GT(batch.vertex_count, 0u);
    EXPECT_EQ(batch.vertex_count % 3, 0u);
    Bounds b = bounds_of(batch, 0, batch.vertex_count);
    EXPECT_GE(b.min_x, 0);
    EXPECT_GE(b.min_y, 0);
    EXPECT_NEAR(b.max_y, 10 * std::sqrt(2.0f), 1e-4);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].vertex_count, batch.vertex_count);
    // Interpolated vertices carry interpolated texture coordinates too.
    for (uint64_t i = 0; i < batch.vertex_count; ++i) {
        EXPECT_GE(vertex(i).uv[0], 0.0f);
        EXPECT_LE(vertex(i).uv[0], 1.0f);
    }

    clear_sprite_batch(batch);
    // Even an identity transform turns clipping off for a rotated quad. The clip rectangle is
    // still on the stack, yet the left corner near -14.14 survives and the plain six vertices come
    // out.
    push_transform(mat4_identity());
    emit_quad({0, 0, 0}, {10, 10}, red, {0, 0, 1, 1}, quarter_turn);
    EXPECT_EQ(batch.vertex_count, 6u);
    EXPECT_LT(bounds_of(batch, 0, 6).min_x, -14);

    // A rotated quad wholly outside closes no command.
    clear_sprite_batch(batch);
    pop_transform();
    emit_quad({-50, -50, 0}, {10, 10}, red, {}, 1.0f);
    EXPECT_EQ(batch.vertex_count, 0u);
    EXPECT_TRUE(batch.commands.empty());
}

// A rotated quad wholly inside the clip rectangle skips the triangle clipper;
// it must come out byte for byte as the clipper would have passed it.
TEST_F(SpriteBatchTest, RotatedQuadInsideClipMatchesTheTriangleClipper) {
    struct Case {
        const char* name;
        Vec3 centre;
        Vec2 half;
        float angle;
        Vec2 pivot;
        bool tight;  // clip rectangle through the quad's outermost corners
    };
    // The tight case puts corners exactly on the clip edges, where they must still count as
    // inside. The last case reaches past x = 100 and so compares the clipped result itself with
    // the reference.
    const Case cases[] = {
        {"well inside", {10, -5, 0.5f}, {20, 12}, 0.3f, {}, false},
        {"about a pivot", {-30, 20, 0}, {15, 25}, -2.1f, {4, -6}, false},
        {"corners on the edges", {3.3f, -7.1f, 0}, {17, 9}, 1.1f, {2, 1}, true},
        {"crossing an edge", {90, 0, 0}, {20, 20}, 0.5f, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_sprite_batch(batch);
        // Drawn before any clip rectangle is pushed, to get the six uncut vertices. They then go
        // through emit_triangle under the clip to build the reference that the second emit_quad
        // has to match.
        emit_quad(c.centre, c.half, {0.1f, 0.2f, 0.3f, 0.4f}, {0.25f, 0.5f, 0.125f, 0.25f}, c.angle, c.pivot);
        ASSERT_EQ(batch.vertex_count, 6u);
        SpriteVertex quad[6];
        std::copy(batch.vertices, batch.vertices + 6, quad);
        Rect clip{-100, -100, 200, 200};
        if (c.tight) {
            Bounds b = bounds_of(batch, 0, 6);
            clip = {b.min_x, b.min_y, b.max_x - b.min_x, b.max_y - b.min_y};
        }
        push_clip_rect(clip);

        clear_sprite_batch(batch);
        emit_triangle(quad[0], quad[1], quad[2]);
        emit_triangle(quad[3], quad[4], quad[5]);
        // emit_triangle leaves its command open, so the two triangles are closed together here.
        close_draw_command();
        std::vector<SpriteVertex> clipped(batch.vertices, batch.vertices + batch.vertex_count);

        clear_sprite_batch(batch);
        emit_quad(c.centre, c.half, {0.1f, 0.2f, 0.3f, 0.4f}, {0.25f, 0.5f, 0.125f, 0.25f}, c.angle, c.pivot);
        ASSERT_EQ(batch.vertex_count, clipped.size());
        // Compares raw bytes, so a last-bit rounding difference between the two paths fails the
        // test where a tolerance would hide it.
        EXPECT_EQ(std::memcmp(batch.vertices, clipped.data(), clipped.size() * sizeof(SpriteVertex)), 0);
        ASSERT_EQ(batch.commands.size(), 1u);
        EXPECT_EQ(batch.commands[0].vertex_count, clipped.size());
        pop_clip_rect();
    }
}

// Unrotated quads without a transform are written straight from their box;
// under an identity transform they take the general corner path. Both must
// give the same bytes, clipped or not.
TEST_F(SpriteBatchTest, UnrotatedQuadsMatchTheGeneralPath) {
    struct Case {
        const char* name;
        Vec3 centre;
        Vec2 half;
        UvRect uv;
        bool clip;
    };
    // The second quad spans x 83.9 to 106.1 and y -103.7 to -90.3, so it is cut on two sides at
    // 100 and -100. The third has a negative texture width, which makes u run backwards from 0.7
    // to 0.5.
    const Case cases[] = {
        {"plain", {10.5f, -3.25f, 0.5f}, {7.3f, 2.1f}, {0.25f, 0.5f, 0.125f, 0.0625f}, false},
        {"cut by the clip", {95, -97, 1}, {11.1f, 6.7f}, {0.1f, 0.2f, 0.3f, 0.4f}, true},
        {"inside the clip", {-13, 17, 0.25f}, {3.3f, 9.9f}, {0.7f, 0.1f, -0.2f, 0.3f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clip) push_clip_rect({-100, -100, 200, 200});
        clear_sprite_batch(batch);
        emit_quad(c.centre, c.half, {0.1f, 0.2f, 0.3f, 0.4f}, c.uv, 0.0f);
        ASSERT_EQ(batch.vertex_count, 6u);
        std::vector<SpriteVertex> direct(batch.vertices, batch.vertices + 6);
        // Moves nothing, but its presence on the stack selects the general path. Unlike a rotated
        // quad, an unrotated one is still clipped under a transform, as the cut case shows.
        push_transform(mat4_identity());
        clear_sprite_batch(batch);
        emit_quad(c.centre, c.half, {0.1f, 0.2f, 0.3f, 0.4f}, c.uv, 0.0f);
        pop_transform();
        ASSERT_EQ(batch.vertex_count, 6u);
        EXPECT_EQ(std::memcmp(batch.vertices, direct.data(), 6 * sizeof(SpriteVertex)), 0);
        if (c.clip) pop_clip_rect();
    }
}

// A run of quads left open and closed once must give the vertices and
// commands of the same quads each closed by emit_quad.
TEST_F(SpriteBatchTest, QuadsClosedOnceMatchQuadsClosedEach) {
    struct Case {
        const char* name;
        bool clip, transform;
    };
    const Case cases[] = {{"plain", false, false}, {"clipped", true, false}, {"transformed", false, true}};
    // With half width 20 the second quad spans x 70 to 110 and loses its part beyond 100. The
    // third adds nothing under the clip, so the run ends with a quad that emits no vertices.
    const Vec3 centres[3] = {{0, 0, 0.5f}, {90, 20, 0.5f}, {300, 0, 0.5f}};  // inside, cut, outside the clip
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clip) push_clip_rect({-100, -100, 200, 200});
        if (c.transform) push_transform(translation(3, -2, 0.25f));
        // Draws the same quads either way. The first quad uses other textures and is closed at
        // once, so the run has to open a new command at vertex 6 and must not merge backwards.
        auto run = [&](bool each) {
            clear_sprite_batch(batch);
            bound_textures = {0, 0, 0};
            emit_quad({-50, 0, 0}, {5, 5}, red, {}, 0.0f);  // a command under other textures
            bound_textures = {4, 4, 4};
            for (const Vec3& centre : centres) {
                if (each) emit_quad(centre, {20, 10}, red, {0.5f, 0.25f, 0.125f, 0.25f}, 0.0f);
                else emit_quad_unclosed(centre, {20, 10}, red, {0.5f, 0.25f, 0.125f, 0.25f});
            }
            // The unclosed quads stay outside the command list until this call gathers them into
            // one command. It has to run before the commands are copied.
            if (!each) close_draw_command();
            std::vector<SpriteVertex> vertices(batch.vertices, batch.vertices + batch.vertex_count);
            return std::make_pair(vertices, batch.commands);
        };
        const auto [each_vertices, each_commands] = run(true);
        const auto [once_vertices, once_commands] = run(false);
        ASSERT_EQ(once_vertices.size(), each_vertices.size());
        EXPECT_EQ(std::memcmp(once_vertices.data(), each_vertices.data(), each_vertices.size() * sizeof(SpriteVertex)),
                  0);
        ASSERT_EQ(once_commands.size(), each_commands.size());
        for (size_t i = 0; i < each_commands.size(); ++i) {
            EXPECT_EQ(once_commands[i].first_vertex, each_commands[i].first_vertex);
            EXPECT_EQ(once_commands[i].vertex_count, each_commands[i].vertex_count);
            EXPECT_EQ(once_commands[i].texture_ids, each_commands[i].texture_ids);
        }
        if (c.transform) pop_transform();
        if (c.clip) pop_clip_rect();
    }
}

TEST_F(SpriteBatchTest, RotationTurnsAboutThePivot) {
    // Half a turn about a pivot at the quad's right edge moves the quad one
    // width to the right.
    emit_quad({0, 0, 0}, {2, 1}, red, {}, 3.1415927f, {2, 0});
    Bounds b = bounds_of(batch, 0, 6);
    // A tolerance is needed because the angle is pi rounded to a float, whose sine is not exactly
    // zero.
    EXPECT_NEAR(b.min_x, 2, 1e-5);
    EXPECT_NEAR(b.max_x, 6, 1e-5);
    EXPECT_NEAR(b.min_y, -1, 1e-5);
    EXPECT_NEAR(b.max_y, 1, 1e-5);
}

TEST_F(SpriteBatchTest, ClipStackIntersectsAndEmptiesCleanly) {
    push_clip_rect({0, 0, 100, 100});
    push_clip_rect({50, 50, 100, 100});
    EXPECT_EQ(clip_rect.x, 50);
    EXPECT_EQ(clip_rect.w, 50);
    EXPECT_EQ(clip_rect.h, 50);
    push_clip_rect({200, 200, 10, 10});  // disjoint: nothing draws under it
    // The rectangle collapses to zero size but remains in force, so both the unrotated and the
    // rotated quad below are dropped.
    EXPECT_EQ(clip_rect.w, 0);
    EXPECT_EQ(clip_rect.h, 0);
    emit_quad({205, 205, 0}, {5, 5}, red, {}, 0.0f);
    emit_quad({205, 205, 0}, {5, 5}, red, {}, 0.5f);
    EXPECT_EQ(batch.vertex_count, 0u);
    pop_clip_rect();
    pop_clip_rect();
    pop_clip_rect();
    pop_clip_rect();  // popping an empty stack is harmless
    // The width is zero here as well as under disjoint rectangles, although now the quad draws in
    // full. Zero width alone therefore does not tell whether clipping is on.
    EXPECT_EQ(clip_rect.w, 0);
    emit_quad({205, 205, 0}, {5, 5}, red, {}, 0.0f);
    EXPECT_EQ(batch.vertex_count, 6u);  // clipping is off again
}

TEST_F(SpriteBatchTest, TransformStackComposesInPushOrderAndPopsToIdentity) {
    push_transform(scaling(2, 2));
    push_transform(translation(10, 0));  // applied after the scale
    // The quad spans 0 to 2 on both axes. Scaling gives 0 to 4, and the shift then gives x 10 to
    // 14. In the opposite order x would run from 20 to 24.
    emit_quad({1, 1, 0}, {1, 1}, red, {}, 0.0f);
    Bounds b = bounds_of(batch, 0, 6);
    EXPECT_EQ(b.min_x, 10);
    EXPECT_EQ(b.max_x, 14);
    EXPECT_EQ(b.max_y, 4);
    pop_transform();
    pop_transform();
    // One pop more than there were pushes; the current transform must still be the identity, with
    // no shift in m[3][0].
    pop_transform();
    EXPECT_EQ(current_transform.m[3][0], 0);
    EXPECT_EQ(current_transform.m[0][0], 1);
    EXPECT_TRUE(transform_stack.empty());
}

TEST_F(SpriteBatchTest, FlagAndScissorStacksRestore) {
    draw_flags = 1;
    save_draw_flags();
    draw_flags |= 0x4000;
    restore_draw_flags();
    restore_draw_flags();  // empty: keeps the value
    EXPECT_EQ(draw_flags, 1u);

    push_scissor_rect({0.1f, 0.2f, 0.3f, 0.4f});
    pop_scissor_rect();
    pop_scissor_rect();
    EXPECT_EQ(scissor_rect.w, 0);

    // These helpers work on a list passed in, and its last element is the top, here 7. The third
    // pop meets an empty list and must do nothing, after which both queries answer false.
    std::vector<uint32_t> overlays{3, 7};
    EXPECT_TRUE(draw_flag_stack_top_is(overlays, 7u));
    EXPECT_FALSE(draw_flag_stack_top_is(overlays, 3u));
    EXPECT_TRUE(draw_flag_stack_contains(overlays, 3u));
    pop_draw_flags(overlays);
    pop_draw_flags(overlays);
    pop_draw_flags(overlays);
    EXPECT_FALSE(draw_flag_stack_top_is(overlays, 3u));
    EXPECT_FALSE(draw_flag_stack_contains(overlays, 3u));
}

TEST_F(SpriteBatchTest, PartialQuadLeavesTheSweptSectorEmpty) {
    struct Case {
        float fraction;
        uint64_t vertices;
    };
    // The quad is divided into eight triangles around its centre. A fraction of 0.25 removes two
    // and leaves 6 * 3 = 18 vertices. At 0.1 the sweep ends inside the first, so its remainder and
    // seven whole ones give 24. Zero or less gives the plain six-vertex quad, and one or more
    // gives nothing.
    const Case cases[] = {{0.25f, 18}, {0.1f, 24}, {0.0f, 6}, {-2.0f, 6}, {1.0f, 0}, {1.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        clear_sprite_batch(batch);
        emit_partial_quad({0, 0, 3}, {10, 10}, red, {0, 0, 1, 1}, c.fraction);
        EXPECT_EQ(batch.vertex_count, c.vertices);
    }

    clear_sprite_batch(batch);
    emit_partial_quad({0, 0, 3}, {10, 10}, red, {0, 0, 1, 1}, 0.25f);
    for (uint64_t t = 0; t < batch.vertex_count; t += 3) {
        float cx = (vertex(t).position[0] + vertex(t + 1).position[0] + vertex(t + 2).position[0]) / 3;
        float cy = (vertex(t).position[1] + vertex(t + 1).position[1] + vertex(t + 2).position[1]) / 3;
        // The sweep runs clockwise from twelve o'clock, so a quarter clears the region where x and
        // y are both positive. Centroids are tested because corners of the remaining triangles may
        // lie on its border.
        EXPECT_FALSE(cx > 0 && cy > 0) << "triangle " << t / 3 << " lies in the swept quarter";
        EXPECT_EQ(vertex(t).position[2], 3);
    }
    // The first triangle starts at three o'clock: its outer point (10, 0) maps
    // to the right edge and middle row of the texture, pulled in by the inset.
    EXPECT_EQ(vertex(1).position[0], 10);
    EXPECT_EQ(vertex(1).position[1], 0);
    EXPECT_EQ(vertex(1).uv[0], 1.0f - e);
    EXPECT_EQ(vertex(1).uv[1], 0.5f);
    EXPECT_EQ(batch.commands.size(), 1u);

    // A partial octant starts on the quad's border.
    clear_sprite_batch(batch);
    // A tenth of a turn is 36 degrees from twelve o'clock. That direction meets the top edge y =
    // 10 at x = 10 * tan(36 degrees), about 7.27.
    emit_partial_quad({0, 0, 0}, {10, 10}, red, {0, 0, 1, 1}, 0.1f);
    EXPECT_NEAR(vertex(1).position[1], 10, 1e-4);
    EXPECT_NEAR(vertex(1).position[0], 10 * std::tan(0.1 * 2 * M_PI), 1e-4);
}

// The summed area of the batch's triangles from vertex `first` on.
double triangles_area(const SpriteBatch& b, uint64_t first = 0) {
    double area = 0;
    for (uint64_t t = first; t + 3 <= b.vertex_count; t += 3) {
        const float* p = b.vertices[t].position;
        const float* q = b.vertices[t + 1].position;
        const float* r = b.vertices[t + 2].position;
        area += std::fabs(double(q[0] - p[0]) * (r[1] - p[1]) - double(r[0] - p[0]) * (q[1] - p[1])) / 2;
    }
    return area;
}

// A price sweep drawn under a pan and zoom (the prestige tree's) must cover
// the node's own quad as the whole quad under the same transform does, not
// the quad's place before the transform; clipped first, as the whole quad is.
TEST_F(SpriteBatchTest, PartialQuadUnderATransformCoversTheWholeQuadsAreaThere) {
    const Vec3 centre{5, -7, 1};
    const Vec2 half{10, 6};
    const UvRect uv{0.25f, 0.5f, 0.25f, 0.125f};
    auto whole_bounds = [&] {
        clear_sprite_batch(batch);
        emit_quad(centre, half, red, uv, 0.0f);
        return bounds_of(batch, 0, batch.vertex_count);
    };
    // The quad spans x -5 to 15 and y -13 to -1. Scaling and shifting turn this into x 30 to 70
    // and y -220 to -184, an area of 40 * 36 = 1440.
    push_transform(scaling(2, 3));
    push_transform(translation(40, -181));  // the tree's default pan, after its zoom
    const Bounds whole = whole_bounds();
    ASSERT_EQ(whole.min_x, 30);
    ASSERT_EQ(whole.max_y, -181 + 3 * -1);
    const double whole_area = double(whole.max_x - whole.min_x) * (whole.max_y - whole.min_y);

    struct Case {
        float fraction;
        double share;  // of the whole quad's area left uncovered by the sweep
    };
    // At a quarter the sweep leaves a piece of every side: the bounds are the whole quad's.
    for (const Case c : {Case{0.25f, 0.75}, Case{0.5f, 0.5}, Case{0.75f, 0.25}, Case{0.875f, 0.125}}) {
        SCOPED_TRACE(c.fraction);
        clear_sprite_batch(batch);
        emit_partial_quad(centre, half, red, uv, c.fraction);
        ASSERT_GT(batch.vertex_count, 0u);
        EXPECT_NEAR(triangles_area(batch), c.share * whole_area, 1e-3);
        const Bounds b = bounds_of(batch, 0, batch.vertex_count);
        EXPECT_GE(b.min_x, whole.min_x);
        EXPECT_LE(b.max_x, whole.max_x);
        EXPECT_GE(b.min_y, whole.min_y);
        EXPECT_LE(b.max_y, whole.max_y);
        // Larger sweeps can clear a whole side: after half a turn only the left half is left, so
        // just the looser containment checks above apply to them.
        if (c.fraction == 0.25f) {
            EXPECT_EQ(b.min_x, whole.min_x);
            EXPECT_EQ(b.max_x, whole.max_x);
            EXPECT_EQ(b.min_y, whole.min_y);
            EXPECT_EQ(b.max_y, whole.max_y);
        }
        EXPECT_EQ(vertex(0).position[2], 1);
        ASSERT_EQ(batch.commands.size(), 1u);
        EXPECT_EQ(batch.commands[0].vertex_count, batch.vertex_count);
    }

    // Any fraction: each vertex is the untransformed sweep's, transformed.
    pop_transform();
    pop_transform();
    clear_sprite_batch(batch);
    emit_partial_quad(centre, half, red, uv, 0.1f);
    // Copied out because the batch is cleared and reused for the transformed sweep. At 0.1 the
    // area share is not a simple number, so the vertices are compared one by one instead.
    const std::vector<SpriteVertex> plain(batch.vertices, batch.vertices + batch.vertex_count);
    push_transform(scaling(2, 3));
    push_transform(translation(40, -181));
    clear_sprite_batch(batch);
    emit_partial_quad(centre, half, red, uv, 0.1f);
    ASSERT_EQ(batch.vertex_count, plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(vertex(i).position[0], plain[i].position[0] * 2 + 40);
        EXPECT_FLOAT_EQ(vertex(i).position[1], plain[i].position[1] * 3 - 181);
        EXPECT_EQ(vertex(i).uv[0], plain[i].uv[0]);
        EXPECT_EQ(vertex(i).uv[1], plain[i].uv[1]);
    }

    // A clip rectangle in the quad's own units keeps its top half; the sweep
    // of half the clock leaves the left half, so the top-left quarter shows.
    push_clip_rect({-100, -7, 200, 100});
    const Bounds clipped = whole_bounds();
    EXPECT_EQ(clipped.min_y, (whole.min_y + whole.max_y) / 2);
    clear_sprite_batch(batch);
    emit_partial_quad(centre, half, red, uv, 0.5f);
    // Half of the height times half of the width leaves 1440 / 4 = 360.
    EXPECT_NEAR(triangles_area(batch), whole_area / 4, 1e-3);
    const Bounds quarter = bounds_of(batch, 0, batch.vertex_count);
    EXPECT_EQ(quarter.min_x, clipped.min_x);
    EXPECT_FLOAT_EQ(quarter.max_x, (clipped.min_x + clipped.max_x) / 2);
    EXPECT_FLOAT_EQ(quarter.min_y, clipped.min_y);
    EXPECT_EQ(quarter.max_y, clipped.max_y);

    // A clip that misses the quad leaves nothing, and no command.
    pop_clip_rect();
    push_clip_rect({200, 200, 10, 10});
    clear_sprite_batch(batch);
    emit_partial_quad(centre, half, red, uv, 0.3f);
    EXPECT_EQ(batch.vertex_count, 0u);
    EXPECT_TRUE(batch.commands.empty());
}

TEST_F(SpriteBatchTest, LinesAndDashes) {
    draw_line({0, 0, 2}, {0, 10, 2}, 2, red);
    ASSERT_EQ(batch.vertex_count, 6u);
    Bounds b = bounds_of(batch, 0, 6);
    EXPECT_NEAR(b.min_x, -1, 1e-5);
    EXPECT_NEAR(b.max_x, 1, 1e-5);
    EXPECT_NEAR(b.min_y, 0, 1e-5);
    EXPECT_NEAR(b.max_y, 10, 1e-5);
    EXPECT_NEAR(vertex(0).uv[0], 0.5f, 1e-6);  // white texel
    EXPECT_NEAR(vertex(0).uv[1], 0.25f, 1e-6);
    EXPECT_EQ(vertex(0).position[2], 2);

    clear_sprite_batch(batch);
    // Dashes of 10 and gaps of 5 start at 0, 15, 30, 45, 60, 75 and 90. That makes seven quads or
    // 42 vertices, and the last one ends exactly at 100.
    draw_dashed_line({0, 0, 0}, {100, 0, 0}, 1, red, 10, 5);
    ASSERT_EQ(batch.vertex_count, 42u);
    Bounds last = bounds_of(batch, 36, 6);
    EXPECT_EQ(last.min_x, 90);
    EXPECT_EQ(last.max_x, 100);
    EXPECT_EQ(batch.commands.size(), 1u);

    clear_sprite_batch(batch);
    // A gap of zero draws nothing at all, not a solid line.
    draw_dashed_line({0, 0, 0}, {100, 0, 0}, 1, red, 10, 0);
    EXPECT_EQ(batch.vertex_count, 0u);
}

TEST_F(SpriteBatchTest, ViewMarginsCoverTheWindowOutsideTheVirtualArea) {
    struct Case {
        uint32_t w, h;
        int bars;
        float left_bar, bottom_bar;  // widths of the side and bottom bars
    };
    // The virtual area is 960 by 540, centred on the origin. A 1024 by 768 window shows 960 by 720
    // units, leaving (720 - 540) / 2 = 90 above and below. A 2520 by 1080 window shows 1260 by
    // 540, leaving (1260 - 960) / 2 = 150 at each side.
    const Case cases[] = {{1280, 720, 0, 0, 0}, {1024, 768, 2, 0, 90}, {2520, 1080, 2, 150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        clear_sprite_batch(batch);
        set_window(c.w, c.h);
        draw_view_margins(1.5f);
        ASSERT_EQ(batch.vertex_count, uint64_t(c.bars) * 6);
        for (int i = 0; i < c.bars; ++i) {
            Bounds b = bounds_of(batch, uint64_t(i) * 6, 6);
            if (c.bottom_bar > 0) {
                EXPECT_FLOAT_EQ(b.max_y - b.min_y, c.bottom_bar);
                EXPECT_TRUE(b.max_y == -270 || b.min_y == 270);
            } else {
                EXPECT_FLOAT_EQ(b.max_x - b.min_x, c.left_bar);
                EXPECT_TRUE(b.max_x == -480 || b.min_x == 480);
            }
        }
        if (c.bars) {
            EXPECT_EQ(vertex(0).colour[0], 0);
            EXPECT_EQ(vertex(0).colour[3], 1);
            EXPECT_EQ(vertex(0).position[2], 1.5f);
        }
    }
}

TEST_F(SpriteBatchTest, VertexArrayGrowsToPowersOfTwo) {
    ASSERT_TRUE(reserve_batch_vertices(batch, 8));
    EXPECT_EQ(batch.capacity, 8u);
    // The argument is the total number of vertices wanted, not an addition: after 8, asking for 9
    // gives capacity 16, and the count ends at 16 rather than at a sum.
    ASSERT_TRUE(reserve_batch_vertices(batch, 9));
    EXPECT_EQ(batch.capacity, 16u);
    ASSERT_TRUE(reserve_batch_vertices(batch, 16));
    EXPECT_EQ(batch.capacity, 16u);
    EXPECT_EQ(batch.vertex_count, 16u);
    clear_sprite_batch(batch);
    // Clearing keeps the allocation, so a reused batch does not have to grow again.
    EXPECT_EQ(batch.capacity, 16u);
    EXPECT_FALSE(reserve_batch_vertices(batch, uint64_t(1) << 33));
}

TEST_F(SpriteBatchTest, FailedGrowthDropsTheDrawAndKeepsTheBatch) {
    emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
    ASSERT_EQ(batch.capacity, 8u);
    emit_quad({1, 0, 0}, {1, 1}, red, {}, 0.0f);  // 12 vertices: needs to grow
    ASSERT_EQ(batch.vertex_count, 12u);
    SpriteVertex* before = batch.vertices;
    // Stands in for a failed allocation. The batch holds 12 of 16 vertices, so another quad needs
    // 18 and the half sweep needs 24; both have to grow and cannot.
    sprite_batch_realloc = [](void*, size_t) -> void* { return nullptr; };
    emit_quad({2, 0, 0}, {1, 1}, red, {}, 0.0f);
    emit_quad({2, 0, 0}, {1, 1}, red, {}, 0.0f);
    emit_quad({2, 0, 0}, {1, 1}, red, {}, 0.0f);
    emit_partial_quad({0, 0, 0}, {1, 1}, red, {}, 0.5f);
    EXPECT_EQ(batch.vertex_count, 12u);
    EXPECT_EQ(batch.capacity, 16u);
    EXPECT_EQ(batch.vertices, before);
    ASSERT_EQ(batch.commands.size(), 1u);
    // The command must end where the stored vertices end. If a dropped draw had extended it, it
    // would refer to vertices that were not written.
    EXPECT_EQ(batch.commands[0].vertex_count, 12u);
    EXPECT_EQ(batch.open_command_start, 12u);

    // The hook is global, so the real function has to be put back before the batch can grow again.
    // The next quad shows that the failures did not leave the batch unusable.
    sprite_batch_realloc = std::realloc;
    emit_quad({2, 0, 0}, {1, 1}, red, {}, 0.0f);
    EXPECT_EQ(batch.vertex_count, 18u);
    EXPECT_EQ(vertex(0).position[0], 1);  // earlier contents kept across the move
}

TEST_F(SpriteBatchTest, EmitTriangleNeedsAClipRectangle) {
    SpriteVertex a{}, b{}, c{};
    b.position[0] = 1;
    c.position[1] = 1;
    emit_triangle(a, b, c);
    EXPECT_EQ(batch.vertex_count, 0u);
    // Covers -1 to 2 on both axes, so the triangle lies inside and passes with its three vertices
    // uncut.
    push_clip_rect({-1, -1, 3, 3});
    emit_triangle(a, b, c);
    EXPECT_EQ(batch.vertex_count, 3u);
    EXPECT_TRUE(batch.commands.empty());  // the caller closes
}

TEST_F(SpriteBatchTest, SubmitLaysOutBatchesAndMakesFirstVerticesAbsolute) {
    SpriteBatch second, unclosed;
    emit_quad({0, 0, 0}, {1, 1}, red, {}, 0.0f);
    current_batch = &second;
    emit_quad({7, 0, 0}, {1, 1}, red, {}, 0.0f);
    // Changes the depth class, so the second batch ends up with two commands, starting at 0 and 6
    // within that batch.
    draw_flags = draw_flag_no_depth;
    emit_quad({8, 0, 0}, {1, 1}, red, {}, 0.0f);
    // Gives the batch three vertices but no command, the state of a batch that was filled and not
    // closed.
    ASSERT_TRUE(reserve_batch_vertices(unclosed, 3));

    SpriteBatch* list[] = {&batch, nullptr, &unclosed, &second};
    uint64_t before = recorded_sprite_frame.submissions;
    submit_sprite_batch(list);
    const RecordedSpriteFrame& r = recorded_sprite_frame;
    EXPECT_EQ(r.submissions, before + 1);
    // The total is 21 because the unclosed batch is counted, but it takes no place in the layout.
    // The second batch follows directly at vertex 6, which turns its own starts 0 and 6 into 6 and
    // 12.
    ASSERT_EQ(r.vertices.size(), 6u + 3 + 12);  // the unclosed batch counts but is not copied
    ASSERT_EQ(r.draws.size(), 3u);
    EXPECT_EQ(r.draws[0].first_vertex, 0u);
    EXPECT_EQ(r.draws[1].first_vertex, 6u);
    EXPECT_EQ(r.draws[2].first_vertex, 12u);
    EXPECT_EQ(r.draws[2].draw_flags, draw_flag_no_depth);
    EXPECT_EQ(r.draws[1].texture_ids.size(), 3u);
    EXPECT_EQ(r.vertices[6].position[0], 8);    // second batch, first vertex (+1, -1) of x = 7
    EXPECT_EQ(r.vertices[12].position[0], 9);
    EXPECT_EQ(batch.vertex_count, 6u);  // batches untouched

    // A submission without any batch must replace the earlier recording with an empty one instead
    // of leaving the old draws in place.
    SpriteBatch* empty[] = {nullptr};
    submit_sprite_batch(empty);
    EXPECT_TRUE(recorded_sprite_frame.vertices.empty());
    EXPECT_TRUE(recorded_sprite_frame.draws.empty());
}

}  // namespace
