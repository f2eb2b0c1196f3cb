// The GLSL programs, packed under their own base names ("geometry.vs.glsl"
// ...). GLSL 330 has no include, so a line `#include "name"` is replaced here
// by assets/shaders/name: the uniform blocks and vertex inputs that several
// programs share, and that must match the renderer's layout, are written once.
// A missing file stops the generator: the game would not start without it.
#include <cstdio>
#include <string_view>

#include "assetgen.h"
#include "platform/files/files.h"

namespace {

bool read_shader_input(AssetGenContext& ctx, const std::string& name, std::string& text) {
    std::string path = asset_input_path(ctx, "shaders/" + name);
    if (read_whole_file(path, text) && !text.empty()) return true;
    std::fprintf(stderr, "assetgen: missing shader \"%s\"\n", path.c_str());
    return false;
}

// Appends `text` to `out` with its include lines replaced; shared pieces do not
// include others, so one level is all there is.
bool expand_includes(AssetGenContext& ctx, const std::string& text, bool nested, std::string& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + start, end - start);
        constexpr std::string_view directive = "#include \"";
        if (line.starts_with(directive)) {
            size_t close = line.find('"', directive.size());
            if (nested || close == std::string_view::npos) {
                std::fprintf(stderr, "assetgen: bad or nested shader include: %.*s", int(line.size()), line.data());
                return false;
            }
            std::string name(line.substr(directive.size(), close - directive.size())), piece;
            if (!read_shader_input(ctx, name, piece) || !expand_includes(ctx, piece, true, out)) return false;
        } else {
            out.append(line);
        }
        start = end;
    }
    return true;
}

}  // namespace

bool gen_shaders(AssetGenContext& ctx) {
    static const char* const names[] = {
        "geometry.vs.glsl", "geometry_pixel.ps.glsl", "post.vs.glsl", "post.ps.glsl",
        "antialias.ps.glsl", "merge_shadows.ps.glsl", "shadow.vs.glsl",
    };
    for (const char* name : names) {
        std::string text, expanded;
        if (!read_shader_input(ctx, name, text) || !expand_includes(ctx, text, false, expanded)) return false;
        if (!add_file(ctx, name, std::move(expanded))) return false;
    }
    return true;
}
