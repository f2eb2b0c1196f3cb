#include "platform/files/app_data.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/files/files.h"
#include "platform/strings.h"

namespace {

// As many links as one path follows before it is called a loop, as the
// system's own limit.
constexpr int most_links = 40;
constexpr const char* remedy = "give APPDATA a folder of your own that only you can write to";

// The first of APPDATA, XDG_DATA_HOME and HOME that is set gives the folder;
// `variable` names it.
std::string app_data_dir_from(const char*& variable) {
    for (const char* name : {"APPDATA", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        variable = name;
        const std::string root = std::string_view(name) == "HOME" ? path_join(value, ".local/share") : value;
        return path_join(root, "Quillmarsh");
    }
    return {};
}

// A path read part by part from a folder, as the system reads it, but
// following only links of the user's own or root's.
struct Walk {
    Descriptor here;  // the deepest folder reached
    std::string words;
    std::vector<std::string> missing;  // from the first part not there on, when nothing is made
    std::string at;                    // where it stopped short, with `untrusted` or errno saying why
    std::string untrusted;
    int error = 0;
    bool reached() const { return at.empty(); }
};

bool stop(Walk& walk, const std::string& at, int error) {
    walk.at = at;
    walk.error = error;
    return false;
}

// One part of the path: a folder entered (made first when missing and
// `make`), a link read on, or the walk stopped.
bool walk_part(Walk& walk, std::vector<std::string>& parts, const std::string& part, bool make, int& links) {
    const std::string at = path_join(walk.words, part);
    Descriptor node(openat(walk.here.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!node.is_open() && errno == ENOENT) {
        if (!make) {
            walk.missing.push_back(part);
            return true;
        }
        if (mkdirat(walk.here.fd, part.c_str(), 0755) != 0 && errno != EEXIST) return stop(walk, at, errno);
        node = Descriptor(openat(walk.here.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat st;
    if (!node.is_open() || fstat(node.fd, &st) != 0) return stop(walk, at, errno);
    if (S_ISLNK(st.st_mode)) {
        if (++links > most_links) return stop(walk, at, ELOOP);
        if (st.st_uid != geteuid() && st.st_uid != 0) {
            walk.untrusted = "it is a link of " + user_named(st.st_uid) + ", and no link of another user's is followed on its way";
            return stop(walk, at, 0);
        }
        const std::string text = link_text_at(node.fd, "");
        if (text.empty()) return stop(walk, at, errno);
        if (text.starts_with('/')) {
            walk.here = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            walk.words = "/";
            if (!walk.here.is_open()) return stop(walk, "/", errno);
        }
        push_path_parts(parts, text);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) return stop(walk, at, ENOTDIR);
    walk.here = std::move(node);
    walk.words = at;
    return true;
}

// Walks `path` from `start` (a folder held, with its words), or from the
// root for an absolute path.
Walk walk_folders(int start, const std::string& start_words, const std::string& path, bool make) {
    Walk walk;
    std::vector<std::string> parts;
    push_path_parts(parts, path);
    const bool absolute = path.starts_with('/');
    walk.here = Descriptor(absolute ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : fcntl(start, F_DUPFD_CLOEXEC, 0));
    walk.words = absolute ? "/" : start_words;
    if (!walk.here.is_open()) {
        stop(walk, walk.words, errno);
        return walk;
    }
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        if (!walk.missing.empty()) {
            walk.missing.push_back(part);
            continue;
        }
        if (part == "..") {
            walk.here = Descriptor(openat(walk.here.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            walk.words = path_join(walk.words, "..");
            if (!walk.here.is_open() && !stop(walk, walk.words, errno)) break;
            continue;
        }
        if (!walk_part(walk, parts, part, make, links)) break;
    }
    return walk;
}

// True when `folder` (held) carries an access list beyond its mode bits;
// also when that cannot be told.
bool has_access_list(int folder) {
    const std::string at = "/proc/self/fd/" + std::to_string(folder);
    return getxattr(at.c_str(), "system.posix_acl_access", nullptr, 0) >= 0 ||
           (errno != ENODATA && errno != EOPNOTSUPP);
}

// True when no user but `owner` is in group `gid`, by either their primary
// group or the group's member list: the private group a distribution gives
// each user, whose umask 002 leaves the user's folders writable by it.
bool group_holds_owner_alone(gid_t gid, uid_t owner) {
    struct group entry {};
    struct group* group = nullptr;
    char text[4096];
    if (getgrgid_r(gid, &entry, text, sizeof text, &group) != 0 || !group) return false;
    struct passwd owner_entry {};
    struct passwd* own = nullptr;
    char owner_text[1024];
    if (getpwuid_r(owner, &owner_entry, owner_text, sizeof owner_text, &own) != 0 || !own) return false;
    bool member = own->pw_gid == gid;
    for (char** name = group->gr_mem; *name; ++name) {
        if (std::strcmp(*name, own->pw_name) != 0) return false;
        member = true;
    }
    // Called under the folder's lock, the one user of the password file's
    // iteration in the program.
    bool alone = true;
    setpwent();
    while (const struct passwd* user = getpwent()) {
        if (user->pw_gid == gid && user->pw_uid != owner) alone = false;
    }
    endpwent();
    return alone && member;
}

// Why another user could write in `folder` (held), or steer what is
// written there: whose it is, or who else may write to it. Empty when it is
// the effective user's alone.
std::string untrusted_folder(int folder) {
    struct stat st;
    if (fstat(folder, &st) != 0) return std::string("it cannot be examined: ") + std::strerror(errno);
    if (st.st_uid != geteuid()) return "it is a folder of " + user_named(st.st_uid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    if (st.st_mode & S_IWOTH) return std::string("every user may write to it (its mode is ") + mode + ")";
    if (!(st.st_mode & S_IWGRP)) return {};
    if (has_access_list(folder)) return "its access list lets users other than you write to it";
    if (!group_holds_owner_alone(st.st_gid, st.st_uid))
        return std::string("the members of ") + group_named(st.st_gid) + " may write to it (its mode is " + mode + ")";
    return {};
}

// The folder as last checked, and how the system reaches it.
struct Held {
    std::string path;
    std::shared_ptr<const Descriptor> folder;
    struct stat identity;  // the folder's, read once when it is held
    std::string reach;     // "/proc/self/fd/N", or the path itself without /proc
};
std::mutex held_mutex;
Held held;

// True when `path` still leads to the folder held.
bool still_held(const std::string& path) {
    struct stat named;
    return held.folder && held.path == path && stat(path.c_str(), &named) == 0 && same_file(named, held.identity);
}

// The sentence for a folder that is not used: `why` is said of `at`, the
// folder itself or a part of its path.
std::string not_used(const std::string& path, const char* variable, const std::string& at, const std::string& why) {
    return "The application-data folder " + path + " (from " + variable + ") is not used: " +
           (at == path ? "" : at + " on its way: ") + why + "; " + remedy + ".";
}

// The folder held once `walk` has reached it, or why it is not used.
std::string hold(Walk& walk, const std::string& path, const char* variable) {
    if (const std::string why = untrusted_folder(walk.here.fd); !why.empty()) {
        errno = EPERM;
        return not_used(path, variable, path, why);
    }
    struct stat identity, through;
    if (fstat(walk.here.fd, &identity) != 0) return not_used(path, variable, path, std::strerror(errno));
    held.path = path;
    held.folder = std::make_shared<const Descriptor>(std::move(walk.here));
    held.identity = identity;
    held.reach = "/proc/self/fd/" + std::to_string(held.folder->fd);
    // Without /proc the held folder has no path: its own is the best left.
    if (stat(held.reach.c_str(), &through) != 0 || !same_file(through, identity)) held.reach = path;
    return {};
}

// Checks the folder (making it when `make`) and holds it; under held_mutex.
// Without `make`, a missing folder fills `start` with where its path ends.
std::string check_locked(bool make, AppDataStart* start) {
    const char* variable = nullptr;
    const std::string path = app_data_dir_from(variable);
    if (path.empty()) return "No application-data folder: APPDATA, XDG_DATA_HOME and HOME are all unset.";
    if (still_held(path)) return {};
    held = {};
    const auto cannot_be_made = [&](int error) {
        errno = error;
        return "No application-data folder: " + path + " (from " + variable + ") cannot be created.";
    };
    if (!is_valid_utf8(path)) return cannot_be_made(EILSEQ);
    Walk walk = walk_folders(AT_FDCWD, ".", path, make);
    if (!walk.untrusted.empty()) {
        errno = EPERM;
        return not_used(path, variable, walk.at, walk.untrusted);
    }
    if (!walk.reached()) return cannot_be_made(walk.error);
    if (walk.missing.empty()) return hold(walk, path, variable);
    if (start) {
        start->folder = std::make_shared<const Descriptor>(std::move(walk.here));
        start->words = walk.words;
        start->to_make = std::move(walk.missing);
    }
    return {};
}

}  // namespace

std::string app_data_dir_path() {
    const char* variable = nullptr;
    return app_data_dir_from(variable);
}

std::string app_data_dir_problem() {
    std::lock_guard lock(held_mutex);
    return check_locked(true, nullptr);
}

std::string make_app_data_dir() {
    std::lock_guard lock(held_mutex);
    return check_locked(true, nullptr).empty() ? held.path : std::string();
}

std::shared_ptr<const Descriptor> app_data_folder(std::string* problem) {
    std::lock_guard lock(held_mutex);
    const std::string why = check_locked(true, nullptr);
    if (problem) *problem = why;
    return why.empty() ? held.folder : nullptr;
}

std::string app_data_subfolder(const std::string& relative, std::string* problem, bool make) {
    std::lock_guard lock(held_mutex);
    std::string why = check_locked(true, nullptr);
    if (why.empty()) {
        Walk walk = walk_folders(held.folder->fd, held.path, relative, make);
        const std::string at = walk.reached() ? path_join(held.path, relative) : walk.at;
        // A folder missing yet is made through the folder held, by the game.
        const bool there = walk.reached() && walk.missing.empty();
        const std::string untrusted = there ? untrusted_folder(walk.here.fd) : walk.untrusted;
        if (!untrusted.empty()) {
            why = "The folder " + at + " is not used: " + untrusted + "; " + remedy + ".";
            errno = EPERM;
        } else if (!walk.reached()) {
            why = "The folder " + at + " cannot be made: " + std::strerror(walk.error);
            errno = walk.error;
        } else {
            return at;
        }
    }
    if (problem) *problem = why;
    return {};
}

std::string cloud_save_dir() { return app_data_subfolder("CloudSave"); }

std::optional<std::string> path_in_app_data(const std::string& path) {
    const std::string folder = app_data_dir_path();
    if (folder.empty() || !path.starts_with(folder) || path.size() <= folder.size() + 1 || path[folder.size()] != '/')
        return std::nullopt;
    return path.substr(folder.size() + 1);
}

std::string reachable_path(const std::string& path) {
    const std::optional<std::string> rest = path_in_app_data(path);
    if (!rest) return path;
    std::lock_guard lock(held_mutex);
    if (!check_locked(true, nullptr).empty()) return {};
    return path_join(held.reach, *rest);
}

AppDataStart app_data_start() {
    std::lock_guard lock(held_mutex);
    AppDataStart start;
    start.problem = check_locked(false, &start);
    if (start.problem.empty() && !start.folder) {
        start.folder = held.folder;
        start.words = held.path;
    }
    return start;
}
