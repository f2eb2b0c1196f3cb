// Loads the language files from the archive the build made, so tests can
// check the texts the game really ships.
#pragma once
#include <string>

#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/localisation.h"

// True when the archive opened and every language file read cleanly.
inline bool load_shipped_languages() {
    close_asset_paks();
    reset_localisation_for_tests();
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) return false;
    asset_source_mode = asset_source_archive;
    set_fatal_exit_hook(throw_fatal_error_stop);
    bool clean = true;
    try {
        load_languages();
    } catch (const FatalErrorStop&) {
        clean = false;
    }
    set_fatal_exit_hook(nullptr);
    set_language();
    return clean;
}

inline void unload_shipped_languages() {
    close_asset_paks();
    reset_localisation_for_tests();
}
