// The application-data folder: where the game keeps its saves, settings,
// log and the outputs it could not deliver.
#pragma once
#include <string>

// $APPDATA, else $XDG_DATA_HOME, else ~/.local/share, joined with "Quillmarsh".
// Empty when none can be found. Does not create the folder.
std::string app_data_dir_path();
// Why no application-data folder can be used: the variables tried, or the
// folder that cannot be made. Empty when it can be used (it is created).
std::string app_data_dir_problem();
// As above, created if missing; empty on any failure.
std::string app_data_dir_utf8();
// The "CloudSave" folder under it, created if missing; empty on any failure.
std::string cloud_save_dir();
