#include "platform/files/app_data.h"

#include <cstdlib>
#include <string_view>

#include "platform/files/files.h"

// The first of APPDATA, XDG_DATA_HOME and HOME that is set gives the folder;
// `variable` names it.
static std::string app_data_dir_from(const char*& variable) {
    for (const char* name : {"APPDATA", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        variable = name;
        const std::string root = std::string_view(name) == "HOME" ? path_join(value, ".local/share") : value;
        return path_join(root, "Quillmarsh");
    }
    return {};
}

std::string app_data_dir_path() {
    const char* variable = nullptr;
    return app_data_dir_from(variable);
}

std::string app_data_dir_problem() {
    const char* variable = nullptr;
    const std::string dir = app_data_dir_from(variable);
    if (dir.empty()) return "No application-data folder: APPDATA, XDG_DATA_HOME and HOME are all unset.";
    if (ensure_directory(dir)) return {};
    return "No application-data folder: " + dir + " (from " + variable + ") cannot be created.";
}

std::string app_data_dir_utf8() {
    std::string dir = app_data_dir_path();
    if (dir.empty() || !ensure_directory(dir)) return {};
    return dir;
}

std::string cloud_save_dir() {
    std::string base = app_data_dir_utf8();
    if (base.empty()) return {};
    std::string dir = path_join(base, "CloudSave");
    return ensure_directory(dir) ? dir : std::string();
}
