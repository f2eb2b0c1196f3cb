// The archive the build generates, and its entries as files to change and
// pack again, for tests that break one asset at a time.
#pragma once
#include <string>
#include <vector>

#include "platform/asset_pak.h"

inline const std::string generated_pak = std::string(QM_BUILD_DIR) + "/gamedata.pak";

// Every entry of the generated archive; empty when it cannot be opened.
// Leaves no archive open.
inline std::vector<PakFile> generated_pak_files() {
    close_asset_paks();
    std::vector<PakFile> files;
    if (!open_asset_pak(generated_pak)) return files;
    for (const auto& [name, entry] : asset_pak_index) {
        PakFile f{name, {}};
        read_pak_file(name, f.bytes);
        files.push_back(std::move(f));
    }
    close_asset_paks();
    return files;
}
