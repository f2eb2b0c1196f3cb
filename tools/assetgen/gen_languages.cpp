// Packs the hand-written language files as "languages/<name>.json". Each file
// is checked to be JSON (comments allowed) so a typo fails the build, not the
// player's start-up.
#include <cstdio>

#include "assetgen.h"
#include "platform/files/files.h"
#include "platform/json_parse.h"

bool gen_languages(AssetGenContext& ctx) {
    std::vector<DirEntry> entries;
    const std::string folder = asset_input_path(ctx, "languages");
    if (!list_directory(folder, entries)) {
        std::fprintf(stderr, "assetgen: no folder %s\n", folder.c_str());
        return false;
    }
    for (const DirEntry& e : entries) {
        if (e.name.size() < 6 || e.name.compare(e.name.size() - 5, 5, ".json") != 0) continue;
        std::string text;
        if (!read_whole_file(e.path, text)) {
            std::fprintf(stderr, "assetgen: cannot read %s\n", e.path.c_str());
            return false;
        }
        rapidjson::Document doc;
        const rapidjson::ParseResult parsed = parse_json(doc, text, json_comments);
        if (!parsed || !doc.IsObject()) {
            std::fprintf(stderr, "%s: offset %zu: %s\n", e.path.c_str(), parsed.Offset(),
                         !parsed ? json_parse_error_text(parsed) : "not an object");
            return false;
        }
        if (!add_file(ctx, "languages/" + e.name, std::move(text))) return false;
    }
    return true;
}
