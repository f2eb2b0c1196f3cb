// Writes the entries of a generated archive into per-reader seed folders, so
// every fuzz target starts from real game files, and a few crafted inputs
// too large to keep in fuzz/seeds: extract_seeds PAK OUTDIR.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/asset_pak.h"
#include "platform/files/files.h"

static bool ends_with(const std::string& s, const char* tail) {
    std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: extract_seeds PAK OUTDIR\n");
        return 2;
    }
    std::string out = argv[2];
    if (!open_asset_pak(argv[1])) {
        std::fprintf(stderr, "extract_seeds: cannot open %s\n", argv[1]);
        return 1;
    }
    // Which reader each kind of file seeds.
    struct Rule {
        const char* suffix;
        const char* target;
    } rules[] = {
        {".cur", "cursor"},        {".json", "language"}, {".cmeta", "atlas_meta"}, {".csv", "glyph_table"},
        {".ogg", "ogg"},           {".tsj", "tileset"},
    };
    std::vector<std::string> names;
    list_pak_files("", "", names);
    int n = 0;
    for (const std::string& name : names) {
        std::string bytes;
        if (!read_pak_file(name, bytes) || bytes.size() > 256 * 1024) continue;
        std::string target;
        for (const Rule& r : rules)
            if (ends_with(name, r.suffix)) target = r.target;
        if (name.rfind("maps/", 0) == 0 && ends_with(name, ".json")) target = "tiled_map";
        if (target.empty()) continue;
        std::string dir = path_join(out, target);
        ensure_directory(dir);
        write_whole_file(path_join(dir, "seed-" + std::to_string(n++)), bytes);
    }
    // Inputs too large to keep beside the sources: a run report of four
    // million log entries (12 MB), which a page must not turn into gigabytes.
    std::string report = R"({"simulations": [{"events": [{"level": 1}], "log": [)";
    for (int i = 0; i < 4'000'000; ++i) report += i ? ",{}" : "{}";
    report += "]}]}";
    ensure_directory(path_join(out, "run_report"));
    write_whole_file(path_join(path_join(out, "run_report"), "many-log-entries.json"), report);
    // A small archive of a few real entries seeds the archive reader.
    std::vector<PakFile> small;
    for (const std::string& name : names) {
        std::string bytes;
        if (small.size() < 3 && read_pak_file(name, bytes) && bytes.size() <= 4096) small.push_back({name, bytes});
    }
    if (!small.empty()) {
        ensure_directory(path_join(out, "asset_pak"));
        write_whole_file(path_join(path_join(out, "asset_pak"), "small.pak"), build_pak_image(small));
    }
    return 0;
}
