// The sprite atlas record of the content: atlas size, decoded pixels and the
// named animations every sprite is drawn by. Provisional: the frame and
// animation records are complete for drawing; the atlas reader fills the
// record from the packed atlas description and image.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/draw_types.h"

struct SpriteFrame {
    UvRect uv;              // in the atlas texture, v downward
    uint32_t duration = 0;  // milliseconds
    // Pixel offset of the trimmed image inside the logical image, y counted
    // downward from the top.
    uint32_t trim_x = 0, trim_y = 0;
    // Size of the trimmed image; 0 in either means the animation's size.
    uint32_t width = 0, height = 0;
};

struct SpriteAnimation {
    std::vector<SpriteFrame> frames;  // in play order
    uint32_t loop_length = 0;         // milliseconds of one pass
    uint32_t second_word = 0;         // kept from the atlas file, unused by drawing
    uint32_t width = 0, height = 0;   // logical (untrimmed) size in pixels
};

// Name -> animation, iterated in byte order of the names.
using SpriteAnimationLibrary = std::map<std::string, SpriteAnimation>;

struct SpriteAtlas {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8; empty when not decoded
    int32_t reserved = -1;
    SpriteAnimationLibrary sprite_animations;
};
