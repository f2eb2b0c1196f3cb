// The GLSL programs, packed as they are written under their own base names
// ("geometry.vs.glsl" ...). A missing one stops the generator: the game would
// not start without it.
#include <cstdio>

#include "assetgen.h"
#include "platform/files.h"

bool gen_shaders(AssetGenContext& ctx) {
    static const char* const names[] = {
        "geometry.vs.glsl", "geometry_pixel.ps.glsl", "post.vs.glsl", "post.ps.glsl",
        "antialias.ps.glsl", "merge_shadows.ps.glsl", "shadow.vs.glsl",
    };
    for (const char* name : names) {
        std::string text;
        std::string path = asset_input_path(ctx, std::string("shaders/") + name);
        if (!read_whole_file(path, text) || text.empty()) {
            std::fprintf(stderr, "assetgen: missing shader \"%s\"\n", path.c_str());
            return false;
        }
        if (!add_file(ctx, name, std::move(text))) return false;
    }
    return true;
}
