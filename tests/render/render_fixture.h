// Shared set-up for the drawing tests: a fresh batch as the current one, the
// draw state emptied, a 960 x 540 virtual area on a 16:9 window.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"
#include "render/sprite_batch.h"

class DrawTest : public ::testing::Test {
protected:
    SpriteBatch batch;

    void SetUp() override {
        empty_draw_state();
        current_batch = &batch;
        bound_textures = {0, 0, 0};
        white_texel = {0.5f, 0.25f, 0, 0};
        sprite_batch_realloc = std::realloc;
        virtual_half_width = 480;
        virtual_half_height = 270;
        set_window(1280, 720);
    }
    // A test may end with a clip, flag or transform still pushed: the state is
    // emptied after it too, so no test in the same process draws under it.
    void TearDown() override {
        empty_draw_state();
        current_batch = nullptr;
        sprite_batch_realloc = std::realloc;
    }

    static void empty_draw_state() {
        draw_flags = 0;
        draw_flag_stack.clear();
        clip_stack.clear();
        clip_rect = {};
        transform_stack.clear();
        current_transform = mat4_identity();
        scissor_stack.clear();
        scissor_rect = {};
    }

    static void set_window(uint32_t w, uint32_t h) {
        window_width = w;
        window_height = h;
        window_aspect = float(w) / float(h);
    }

    const SpriteVertex& vertex(uint64_t i) const { return batch.vertices[i]; }
};

inline Mat4 translation(float x, float y, float z = 0) {
    Mat4 m = mat4_identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline Mat4 scaling(float x, float y) {
    Mat4 m = mat4_identity();
    m.m[0][0] = x;
    m.m[1][1] = y;
    return m;
}
