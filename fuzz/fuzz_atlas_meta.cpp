// The sprite-atlas description ("atlas-cache.cmeta").
#include "fuzz_target.h"
#include "render/sprite_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The outputs are new for every input, so nothing parsed in one run reaches the next; their
    // contents are not examined afterwards.
    uint32_t width = 0, height = 0;
    SpriteAnimationLibrary animations;
    std::vector<AtlasCacheGroup> groups;
    std::vector<AtlasCacheLink> links;
    std::vector<int64_t> values;
    parse_atlas_cache_meta(fuzz_bytes(data, size), width, height, animations, groups, links, values);
    return 0;
}
