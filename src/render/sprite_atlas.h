// The sprite atlas record of the content: atlas size, decoded pixels and the
// named animations every sprite is drawn by, and the reader of the packed
// atlas ("<base>-cache.cmeta" description + "<base>-cache.png" image). The
// game only reads the cache; tools/assetgen writes it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/image_pixels.h"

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

// Name -> animation, iterated in byte order of the names. Found by a
// string_view or a C string as well, without building a std::string: widgets
// look their sprites up every frame.
using SpriteAnimationLibrary = std::map<std::string, SpriteAnimation, std::less<>>;

struct SpriteAtlas {
    uint32_t width = 0, height = 0;
    ImagePixels pixels;  // RGBA8 as the decoder left them; empty when not decoded
    // GL name of the texture the pixels went to while the atlas was loading
    // (start_atlas_texture_upload), pixels then empty; 0 otherwise.
    uint32_t texture = 0;
    int32_t reserved = -1;
    SpriteAnimationLibrary sprite_animations;
};

// Records of the three trailing sections of the description. The reader only
// checks their form; they are built and then dropped.
struct AtlasCacheGroup {
    std::string name, label;
    int32_t value = 0;
    bool flag = false;
    std::vector<std::string> members;
};
struct AtlasCacheLink {
    std::string from;
    uint32_t index = 0;
    std::string to;
    uint32_t a = 0, b = 0;
};

// Resets the record, reads and parses the description through the asset
// sources and, with `decode`, reads and decodes the image to RGBA8, whose size
// must equal the description's. False on any failure; the record then holds no
// pixels, and after a failed parse no animations.
bool load_atlas_cache(const std::string& base, SpriteAtlas& atlas, bool decode);

// Reads "<base>-cache.png" and decodes it on a worker thread, so that the next
// load_atlas_cache of this base with `decode` takes the pixels instead of
// decoding them itself (the slowest step of the start-up). Failures surface
// there, exactly as without the early decode. Meanwhile a second worker warms
// memory for the texture the pixels will go to (platform/warm_memory.h).
void start_atlas_image_decode(const std::string& base);

// Once the window's GL context exists: with a side context running
// (render/side_context.h), the pending early decode goes straight into a
// texture there, and the next load_atlas_cache of its base with `decode`
// gives that texture instead of the pixels. Should the texture fail, the
// pixels come back as without it. Without a side context or a pending
// decode, does nothing.
void start_atlas_texture_upload();

// Parses a whole description. False on any missing line, failed conversion or
// bad counted string; `animations` may then hold what was read before.
bool parse_atlas_cache_meta(std::string_view text, uint32_t& width, uint32_t& height,
                            SpriteAnimationLibrary& animations, std::vector<AtlasCacheGroup>& groups,
                            std::vector<AtlasCacheLink>& links, std::vector<int64_t>& values);

// A line holding a byte count n, then exactly n raw bytes, then LF or CR LF.
// A count larger than the bytes left fails before anything is allocated.
bool read_cmeta_counted_string(std::string_view text, size_t& position, std::string& out);

// The description of an atlas with the given animations and empty trailing
// sections, in the layout the reader expects (used by the asset generator).
std::string format_atlas_cache_meta(uint32_t width, uint32_t height, const SpriteAnimationLibrary& animations);
