// The application-data folder: where the game keeps its saves, settings,
// log and the outputs it could not deliver.
//
// It is used only when it is the effective user's alone: a folder of theirs,
// reached through no link of another user's (the user's own or root's are
// followed), that no other user may write to (a group that holds no user but
// its owner, as a distribution's private group, counts as the user's own).
// Otherwise another user could steer what the game writes there onto a file
// of the user's, through a link or a second name put in it. The folder is
// checked when first used and then held open: every path in it is reached
// through the folder held (reachable_path), so nothing put on the folder's
// way since is followed. Should its path lead elsewhere later (removed and
// made again, moved), the folder found there is checked afresh.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptor.h"

// $APPDATA, else $XDG_DATA_HOME, else ~/.local/share, joined with "Quillmarsh".
// Empty when none can be found. Neither makes nor checks the folder.
std::string app_data_dir_path();
// Why the application-data folder cannot be used, in a sentence that names
// the folder, whose it is or what is wrong, and what to do; empty when it
// can be used (it is then made if missing, and held).
std::string app_data_dir_problem();
// As above, its path when it can be used (made and held); empty otherwise,
// errno EPERM when it is there but not the user's alone.
std::string app_data_dir_utf8();
// The folder itself, made if missing and held; null with `problem` (when
// given) saying why it cannot be used.
std::shared_ptr<const Descriptor> app_data_folder(std::string* problem = nullptr);
// A folder in it ("CloudSave", "CrashDumps/reports"), made if missing (or
// left missing when not `make`), held to the same rules as the folder
// itself: its path, or empty with `problem` (when given) saying why.
std::string app_data_subfolder(const std::string& relative, std::string* problem = nullptr, bool make = true);
// The "CloudSave" folder, as above.
std::string cloud_save_dir();

// The part of `path` below the application-data folder ("CloudSave/x" of
// "<folder>/CloudSave/x"), read by its words; none for a path outside it.
std::optional<std::string> path_in_app_data(const std::string& path);
// The path by which the system reaches `path`: one in the application-data
// folder through the folder held ("/proc/self/fd/N/..."), or empty when the
// folder cannot be used, so that nothing is reached through it; any other
// path as it is.
std::string reachable_path(const std::string& path);

// Where an output in the application-data folder starts, without making
// anything: the folder held, or, while it is missing, the deepest folder of
// its path that is there (reached by the same rules) and the folders still
// to make below it, outermost first. A `problem` when it cannot be used.
struct AppDataStart {
    std::shared_ptr<const Descriptor> folder;
    std::string words;  // that folder's path
    std::vector<std::string> to_make;
    std::string problem;
};
AppDataStart app_data_start();
