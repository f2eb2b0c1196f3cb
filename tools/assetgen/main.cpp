// assetgen --assets DIR --out FILE [--chartjs FILE] [--contact-sheets DIR]: runs
// every generator and writes the archive (and pictures of the sprite art to
// look at).
// The same inputs always give the same bytes (entries sorted by name, no time
// stamps); the archive is replaced atomically so a failed run leaves the old one.
#include <cstdio>
#include <cstring>
#include <string>

#include "assetgen.h"
#include "platform/files/files.h"

using Generator = bool (*)(AssetGenContext&);

struct GeneratorRow {
    const char* name;
    Generator run;
};

// The generator list, run in this order. Each asset family adds its row here
// (atlas, fonts, sounds, maps, cursor, shaders ...).
static const GeneratorRow generators[] = {
    {"languages", gen_languages},
    {"cursor", gen_cursor},
    {"fonts", gen_fonts},
    {"terrain", gen_terrain},
    {"upgrade-buttons", gen_upgrade_buttons},
    {"widgets", gen_widgets},
    {"menus", gen_menus},
    {"hud", gen_hud},
    {"card_faces", gen_card_faces},
    {"prestige-trials", gen_prestige_trial_art},
    {"atlas", gen_atlas},  // after every generator that hands it pictures
    {"shaders", gen_shaders},
    {"sounds", gen_sounds},
    {"chartjs", gen_chartjs},
    {"report-pages", gen_report_pages},
    // -- add further generators below this line --
};

bool add_file(AssetGenContext& ctx, std::string name, std::string bytes) {
    if (name.empty() || name.size() > pak_max_name_length || name.find('\0') != std::string::npos) {
        std::fprintf(stderr, "assetgen: invalid archive name \"%s\"\n", name.c_str());
        return false;
    }
    for (const PakFile& f : ctx.files) {
        if (f.name == name) {
            std::fprintf(stderr, "assetgen: \"%s\" generated twice\n", name.c_str());
            return false;
        }
    }
    ctx.files.push_back(PakFile{std::move(name), std::move(bytes)});
    return true;
}

std::string asset_input_path(const AssetGenContext& ctx, const std::string& relative) {
    return path_join(ctx.assets_dir, relative);
}

static int usage() {
    std::fprintf(stderr, "usage: assetgen --assets DIR --out FILE [--chartjs FILE] [--contact-sheets DIR]\n");
    return 2;
}

int main(int argc, char** argv) {
    AssetGenContext ctx;
    std::string out_path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            ctx.assets_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out_path = argv[++i];
        } else if (std::strcmp(argv[i], "--chartjs") == 0 && i + 1 < argc) {
            ctx.chart_library_path = argv[++i];
        } else if (std::strcmp(argv[i], "--contact-sheets") == 0 && i + 1 < argc) {
            ctx.contact_sheet_dir = argv[++i];
        } else {
            return usage();
        }
    }
    if (ctx.assets_dir.empty() || out_path.empty()) return usage();
    if (!directory_exists(ctx.assets_dir)) {
        std::fprintf(stderr, "assetgen: no assets folder \"%s\"\n", ctx.assets_dir.c_str());
        return 1;
    }
    for (const GeneratorRow& g : generators) {
        if (!g.run(ctx)) {
            std::fprintf(stderr, "assetgen: the %s generator failed\n", g.name);
            return 1;
        }
    }
    if (ctx.files.empty()) {
        std::fprintf(stderr, "assetgen: nothing to pack\n");  // an empty archive never opens
        return 1;
    }
    size_t count = ctx.files.size();
    std::string image = build_pak_image(std::move(ctx.files));
    if (!write_whole_file(out_path, image)) {
        std::fprintf(stderr, "assetgen: cannot write \"%s\"\n", out_path.c_str());
        return 1;
    }
    std::printf("assetgen: %zu files, %zu bytes -> %s\n", count, image.size(), out_path.c_str());
    return 0;
}
