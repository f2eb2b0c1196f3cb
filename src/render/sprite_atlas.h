// The sprite atlas record of the content: atlas size, decoded pixels and the
// named animations every sprite is drawn by. PROVISIONAL: only the storage;
// the atlas reader and the sprite code own these records.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SpriteFrame {
    float uv[4] = {0, 0, 0, 0};
    uint32_t duration_ms = 0;
    uint32_t trim_x = 0, trim_y = 0;
    uint32_t width = 0, height = 0;
};

struct SpriteAnimation {
    std::vector<SpriteFrame> frames;
    uint32_t loop_ms = 0;
    uint32_t extra = 0;
    uint32_t width = 0, height = 0;
};

struct SpriteAtlas {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8; empty when not decoded
    int32_t reserved = -1;
    std::map<std::string, SpriteAnimation> sprite_animations;
};
