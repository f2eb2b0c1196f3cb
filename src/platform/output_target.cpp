#include "platform/output_target.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/strings.h"

namespace {

// As many links as one resolution follows before it calls them a loop, as
// the system's own limit.
constexpr int most_links = 40;

// The descriptor of this process that `path` names by one of the kernel's
// own names for it, or -1. Opening such a name would reach the file behind
// the descriptor afresh: at offset 0 and without its O_APPEND, and a file
// there would be replaced by a rename, losing what a redirection put in it.
int own_descriptor_named(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) return -1;
    const std::string at = full.lexically_normal().string();
    if (at == "/dev/stdin") return 0;
    if (at == "/dev/stdout") return 1;
    if (at == "/dev/stderr") return 2;
    std::string_view number;
    for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                    std::string_view("/proc/thread-self/fd/")}) {
        if (std::string_view(at).starts_with(folder)) number = std::string_view(at).substr(folder.size());
    }
    // The process's own folder, which "/proc/self" leads to, or one of its
    // threads' ("/proc/thread-self").
    const std::string own_process = "/proc/" + std::to_string(getpid()) + "/";
    if (std::string_view rest = at; rest.starts_with(own_process)) {
        rest.remove_prefix(own_process.size());
        // A thread's: "task/<id>/fd/N".
        if (const size_t thread_end = rest.find('/', 5); rest.starts_with("task/") && thread_end != rest.npos)
            rest.remove_prefix(thread_end + 1);
        if (rest.starts_with("fd/")) number = rest.substr(3);
    }
    // "/dev/fd/01" is no name of descriptor 1: the system finds no such file.
    if (number.empty() || number.size() > 9 || (number.size() > 1 && number[0] == '0')) return -1;
    int descriptor = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return -1;
        descriptor = descriptor * 10 + (c - '0');
    }
    return descriptor;
}

// True when the path's form alone says it names a folder: it ends in "/",
// or its last part is "." or "..". Nothing can be made there, whatever
// stands there now.
bool names_a_folder_by_its_form(const std::string& path) {
    const std::string last = file_name_of(path);
    return last.empty() || last == "." || last == "..";
}

// The folder above `folder`, a path of folders that exist and are no links:
// by its words, which then say what the system would find.
std::string parent_by_words(const std::string& folder) {
    if (folder.empty()) return "..";
    if (folder == "/") return "/";
    if (folder == ".." || folder.ends_with("/..")) return folder + "/..";
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : slash == 0 ? "/" : folder.substr(0, slash);
}

std::string real_path_of(const std::string& path) {
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : std::string();
}

// The text of the link at `path`, or empty when it cannot be read.
std::string link_text(const std::string& path) {
    std::string text(4096, '\0');
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return {};
    text.resize(size_t(n));
    return text;
}

// Puts the parts of `path` on top of `parts`, its first part last, leaving
// out empty ones and ".".
void push_parts(std::vector<std::string>& parts, std::string_view path) {
    const size_t below = parts.size();
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    std::reverse(parts.begin() + std::ptrdiff_t(below), parts.end());
}

std::string user_named(uid_t uid) {
    std::string who = "user " + std::to_string(uid);
    struct passwd entry {};
    struct passwd* found = nullptr;
    char names[1024];
    if (getpwuid_r(uid, &entry, names, sizeof names, &found) == 0 && found) who += std::string(" (") + found->pw_name + ")";
    return who;
}

// A link in a folder that every user may write to and whose sticky bit
// keeps each file to its owner (/tmp) may have been put there by another
// user, pointing at any file of whoever runs the game. The system follows
// such a link only for its owner or the folder's owner (fs.protected_symlinks);
// the resolution reads links itself, so it keeps that rule itself, whatever
// the machine's setting. Why `link`, standing in `folder`, is not followed,
// or empty when it may be.
std::string planted_link_problem(const std::string& folder, const struct stat& link) {
    const std::string where = folder.empty() ? "." : folder;
    struct stat st;
    if (stat(where.c_str(), &st) != 0) return "its folder cannot be examined: " + std::string(std::strerror(errno));
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    if (!shared || link.st_uid == geteuid() || link.st_uid == st.st_uid) return {};
    const std::string real = real_path_of(where);
    return "a link of " + user_named(link.st_uid) + " in \"" + (real.empty() ? where : real) +
           "\", a sticky folder every user may write to, where only a link of your own or of the folder's owner is "
           "followed: write elsewhere, or remove the link";
}

struct Resolution {
    OutputTarget& target;
    int links = 0;

    OutputTarget& refuse(std::string problem) {
        target.kind = OutputKind::refused;
        target.problem = std::move(problem);
        return target;
    }
    OutputTarget& unreachable(const std::string& at, const std::string& reason) {
        target.kind = OutputKind::unreachable;
        target.problem = at + ": " + reason;
        return target;
    }

    // What stands at `at` (`st`, links followed) as the end of the path.
    OutputTarget& ends_at(const std::string& at, const struct stat& st, bool through_link) {
        if (S_ISREG(st.st_mode)) {
            target.kind = OutputKind::file;
            // Replaced where it is, so that the link stays.
            target.path = through_link ? real_path_of(at) : at;
            if (target.path.empty()) return unreachable(at, std::strerror(errno));
            return target;
        }
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
            target.kind = OutputKind::stream;
            target.path = at;
            return target;
        }
        return refuse(S_ISDIR(st.st_mode) ? "is a folder" : S_ISSOCK(st.st_mode) ? "is a socket" : "is no file");
    }

    OutputTarget& resolve(const std::string& path) {
        if (names_a_folder_by_its_form(path))
            return refuse("names a folder (a file's name cannot end in \"/\", \".\" or \"..\")");
        // The parts still to read, the next one last: a link on the way puts
        // its text's parts in its own place, as the system reads on.
        std::vector<std::string> parts;
        push_parts(parts, path);
        std::string done = path.starts_with('/') ? "/" : "";  // folders that exist, no links among them
        std::vector<std::string> missing;                      // then the folders to make, and the name
        while (!parts.empty()) {
            const std::string part = std::move(parts.back());
            parts.pop_back();
            const bool last = parts.empty();
            if (part == "..") {
                if (!missing.empty()) {
                    missing.pop_back();
                    continue;
                }
                // The system looks ".." up in the folder itself, so it must
                // be one the run may search.
                const std::string folder = done.empty() ? "." : done;
                if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0)
                    return unreachable(folder, std::strerror(errno));
                done = parent_by_words(done);
                continue;
            }
            if (!missing.empty()) {
                missing.push_back(part);
                continue;
            }
            const std::string at = path_join(done, part);
            if (last) {
                if (const int descriptor = own_descriptor_named(at); descriptor >= 0) {
                    target.kind = OutputKind::stream;
                    target.path = at;
                    target.descriptor = descriptor;
                    return target;
                }
            }
            struct stat link, st;
            if (lstat(at.c_str(), &link) != 0) {
                if (errno != ENOENT) return unreachable(at, std::strerror(errno));
                missing.push_back(part);
                continue;
            }
            if (!S_ISLNK(link.st_mode)) {
                if (last) return ends_at(at, link, false);
                if (!S_ISDIR(link.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
                done = at;
                continue;
            }
            if (++links > most_links) return refuse("is a loop of symbolic links");
            if (const std::string planted = planted_link_problem(done, link); !planted.empty())
                return unreachable(at, planted);
            const bool leads_somewhere = stat(at.c_str(), &st) == 0;
            if (!leads_somewhere && errno == ELOOP) return refuse("is a loop of symbolic links");
            // Where the system will not follow the link (EACCES, a name too
            // long), its answer stands; only a link to nothing yet is read
            // for the file it names.
            if (!leads_somewhere && errno != ENOENT) return unreachable(at, std::strerror(errno));
            // The kernel's own links under /proc ("pipe:[12]") are no paths:
            // what they lead to is what the system finds.
            const bool kernel_link = at.starts_with("/proc/");
            if (last && !kernel_link) {
                // The link's text is read as the path was, so a link to a
                // file not made yet names that file, detours tidied alike.
                const std::string text = link_text(at);
                if (text.empty()) return unreachable(at, std::strerror(errno));
                return resolve(text.starts_with('/') ? text : path_join(done, text));
            }
            if (last) return leads_somewhere ? ends_at(at, st, true) : unreachable(at, std::strerror(errno));
            // A link on the way: the folder it leads to must be there, as
            // the system would find it. One that leads nowhere is no missing
            // folder, which the write could make.
            if (!leads_somewhere) return unreachable(at, "a link to \"" + link_text(at) + "\", which does not exist");
            if (!S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
            if (kernel_link) {
                done = real_path_of(at);
                if (done.empty()) return unreachable(at, std::strerror(errno));
                continue;
            }
            // Read on through the link's text, so that each link of a chain
            // is judged as this one was, and ".." after it is its target's
            // parent.
            const std::string text = link_text(at);
            if (text.empty()) return unreachable(at, std::strerror(errno));
            if (text.starts_with('/')) done = "/";
            push_parts(parts, text);
        }
        // Nothing stands there yet: a file to make, with the folders missing
        // on the way.
        target.kind = OutputKind::file;
        target.path = done;
        for (const std::string& part : missing) target.path = path_join(target.path, part);
        return target;
    }
};

// What a target is on the disk: its device and inode, when it is there.
bool identity_of(const OutputTarget& target, struct stat& st) {
    if (target.descriptor >= 0) return fstat(target.descriptor, &st) == 0;
    return stat(target.path.c_str(), &st) == 0;
}

}  // namespace

OutputTarget output_target(const std::string& path) {
    OutputTarget target;
    target.named = path;
    target.path = path;
    if (path.empty()) return target;
    Resolution resolution{target};
    // The file layer makes no folder whose name is not UTF-8: every mode
    // refuses such a path at once, by name, rather than fail on it later.
    if (!is_valid_utf8(path)) return resolution.refuse("is not valid UTF-8, which every path the game writes must be");
    return resolution.resolve(path);
}

bool same_output_file(const OutputTarget& a, const OutputTarget& b) {
    const auto names_a_file = [](const OutputTarget& t) {
        return (t.kind == OutputKind::file || t.kind == OutputKind::stream) && !t.path.empty();
    };
    if (!names_a_file(a) || !names_a_file(b)) return false;
    struct stat sa, sb;
    const bool a_there = identity_of(a, sa), b_there = identity_of(b, sb);
    if (a_there && b_there) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (a_there || b_there) return false;
    // Neither is there yet: where each would be made. The parts that exist
    // hold no links, so their words say where they lead.
    const auto where = [](const std::string& path) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(path, error);
        return (error ? std::filesystem::path(path) : full).lexically_normal();
    };
    return where(a.path) == where(b.path);
}

bool names_standard_output(const OutputTarget& target) {
    if (target.kind != OutputKind::stream) return false;
    struct stat out, named;
    return fstat(STDOUT_FILENO, &out) == 0 && identity_of(target, named) && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}
