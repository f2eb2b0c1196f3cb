// The quads of a recorded sprite batch (six vertices each), for tests that
// read what a painter drew without a GPU.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/sprite_batch.h"

struct Quad {
    float x0, y0, x1, y1, z, u;  // bounds, depth and the smallest texture u
    Colour colour;
    uint32_t flags;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

inline std::vector<Quad> quads(const SpriteBatch& batch) {
    std::vector<Quad> out;
    for (uint64_t i = 0; i + 6 <= batch.vertex_count; i += 6) {
        Quad q{1e9f, 1e9f, -1e9f, -1e9f, batch.vertices[i].position[2], 1e9f, {}, batch.vertices[i].flags};
        for (uint64_t k = i; k < i + 6; ++k) {
            const SpriteVertex& v = batch.vertices[k];
            q.x0 = std::min(q.x0, v.position[0]), q.x1 = std::max(q.x1, v.position[0]);
            q.y0 = std::min(q.y0, v.position[1]), q.y1 = std::max(q.y1, v.position[1]);
            q.u = std::min(q.u, v.uv[0]);
        }
        const SpriteVertex& v = batch.vertices[i];
        q.colour = {v.colour[0], v.colour[1], v.colour[2], v.colour[3]};
        out.push_back(q);
    }
    return out;
}
