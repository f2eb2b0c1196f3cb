#include "platform/output_target.h"

#include <fcntl.h>
#include <pwd.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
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

constexpr const char* names_a_folder = "names a folder (a file's name cannot end in \"/\", \".\" or \"..\")";

// The folder above `folder`, a path of folders that exist and are no links:
// by its words, which then say what the system would find.
std::string parent_by_words(const std::string& folder) {
    if (folder.empty()) return "..";
    if (folder == "/") return "/";
    if (folder == ".." || folder.ends_with("/..")) return folder + "/..";
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : slash == 0 ? "/" : folder.substr(0, slash);
}

// A descriptor that closes itself.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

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

// True when `folder` lies in the kernel's /proc, whose links ("pipe:[12]",
// "/home/x (deleted)") name what the kernel holds, not paths to read.
bool in_proc(int folder) {
    struct statfs fs;
    return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

struct Resolution {
    OutputTarget& target;
    int links = 0;
    Descriptor here;   // the folder reached, held
    std::string done;  // its path, in words: folders that exist, no links among them
    // A file the kernel's own link names (/proc/<id>/fd/3), read on by the
    // path the kernel gives for it: what that path leads to must be that
    // file. A deleted file's path ("/x/gone.json (deleted)") leads nowhere,
    // and one renamed over since leads to another.
    struct KernelFile {
        std::string link, text;
        dev_t device;
        ino_t inode;
    };
    std::optional<KernelFile> kernel_file;

    OutputTarget& kernel_file_gone() {
        return unreachable(kernel_file->link, "the file this link of the kernel's names is no longer at \"" +
                                                  kernel_file->text + "\", the path it gives (deleted or moved)");
    }

    OutputTarget& refuse(std::string problem) {
        target.kind = OutputKind::refused;
        target.problem = std::move(problem);
        target.folder.reset();
        return target;
    }
    OutputTarget& unreachable(const std::string& at, const std::string& reason) {
        target.kind = OutputKind::unreachable;
        target.problem = at + ": " + reason;
        target.folder.reset();
        return target;
    }
    // Starts again from the root, for a path or link text that names it.
    bool from_root() {
        here = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        done = "/";
        return here.fd >= 0;
    }
    // The target is `name` in the folder held.
    OutputTarget& in_held_folder(OutputKind kind, const std::string& at, const std::string& name) {
        target.kind = kind;
        target.path = at;
        target.name = name;
        target.folder = std::make_shared<const HeldFolder>(here.release());
        return target;
    }

    // What stands at `name` in the folder held (`st`, links followed) as the
    // end of the path `at`.
    OutputTarget& ends_at(const std::string& at, const std::string& name, const struct stat& st, bool kernel_link) {
        if (kernel_file && (st.st_dev != kernel_file->device || st.st_ino != kernel_file->inode))
            return kernel_file_gone();
        if (S_ISREG(st.st_mode)) return in_held_folder(OutputKind::file, at, name);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
            if (S_ISFIFO(st.st_mode) && !kernel_link) {
                if (const std::string planted = planted_problem(here.fd, done, st, "FIFO", "written"); !planted.empty())
                    return unreachable(at, planted);
            }
            target.through_kernel_link = kernel_link;
            return in_held_folder(OutputKind::stream, at, name);
        }
        // Never written, but the folder it stands in is where a copy of what
        // could not be delivered is kept.
        target.problem = S_ISDIR(st.st_mode) ? "is a folder" : S_ISSOCK(st.st_mode) ? "is a socket" : "is no file";
        return in_held_folder(OutputKind::refused, at, name);
    }

    OutputTarget& resolve(const std::string& path) {
        if (names_a_folder_by_its_form(path))
            return refuse(names_a_folder);
        // The parts still to read, the next one last: a link on the way puts
        // its text's parts in its own place, as the system reads on.
        std::vector<std::string> parts;
        push_parts(parts, path);
        if (path.starts_with('/') ? !from_root() : (here = Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))).fd < 0)
            return unreachable(path.starts_with('/') ? "/" : ".", std::strerror(errno));
        std::vector<std::string> missing;  // the folders to make, and the name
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
                // be one the run may search: opening it asks the system.
                Descriptor up(openat(here.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (up.fd < 0) return unreachable(done.empty() ? "." : done, std::strerror(errno));
                here = std::move(up);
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
            // The part itself, a link not followed: what is judged next is
            // what is held.
            Descriptor node(openat(here.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat link, st;
            if (node.fd < 0) {
                if (errno != ENOENT) return unreachable(at, std::strerror(errno));
                missing.push_back(part);
                continue;
            }
            if (fstat(node.fd, &link) != 0) return unreachable(at, std::strerror(errno));
            if (!S_ISLNK(link.st_mode)) {
                if (last) return ends_at(at, part, link, false);
                if (!S_ISDIR(link.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
                here = std::move(node);
                done = at;
                continue;
            }
            if (++links > most_links) return refuse("is a loop of symbolic links");
            if (const std::string planted = planted_problem(here.fd, done, link, "link", "followed"); !planted.empty())
                return unreachable(at, planted);
            const bool leads_somewhere = fstatat(here.fd, part.c_str(), &st, 0) == 0;
            const int follow_error = leads_somewhere ? 0 : errno;
            if (follow_error == ELOOP) return refuse("is a loop of symbolic links");
            // Where the system will not follow the link (EACCES, a name too
            // long), its answer stands; only a link to nothing yet is read
            // for the file it names.
            if (!leads_somewhere && follow_error != ENOENT) return unreachable(at, std::strerror(follow_error));
            const std::string text = link_text_at(node.fd, "");
            if (in_proc(here.fd)) {
                // The kernel's own link: what it leads to is what the system
                // finds, entered by following it, never by its text.
                if (!leads_somewhere) return unreachable(at, std::strerror(follow_error));
                if (last && S_ISREG(st.st_mode) && text.starts_with('/')) {
                    // A file: replaced where it is, found by the path the
                    // kernel gives, but only if that path still leads to it.
                    if (!from_root()) return unreachable("/", std::strerror(errno));
                    kernel_file = KernelFile{at, text, st.st_dev, st.st_ino};
                    push_parts(parts, text);
                    continue;
                }
                if (last) return ends_at(at, part, st, true);
                if (!S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
                here = Descriptor(openat(here.fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (here.fd < 0) return unreachable(at, std::strerror(errno));
                done = held_folder_path(here.fd);
                if (done.empty()) done = at;
                continue;
            }
            if (text.empty()) return unreachable(at, std::strerror(errno));
            if (last) {
                // The link's text is read as the path was, so a link to a
                // file not made yet names that file, detours tidied alike.
                if (names_a_folder_by_its_form(text))
                    return refuse(names_a_folder);
            } else {
                // A link on the way: the folder it leads to must be there, as
                // the system would find it. One that leads nowhere is no
                // missing folder, which the write could make.
                if (!leads_somewhere) return unreachable(at, "a link to \"" + text + "\", which does not exist");
                if (!S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
            }
            // Read on through the link's text from the folder it stands in,
            // so that each link of a chain is judged as this one was, and
            // ".." after it is its target's parent.
            if (text.starts_with('/') && !from_root()) return unreachable("/", std::strerror(errno));
            push_parts(parts, text);
        }
        // Nothing stands there yet: a file to make, with the folders missing
        // on the way.
        if (kernel_file) return kernel_file_gone();
        if (missing.empty()) return refuse(names_a_folder);
        std::string where = done;
        for (const std::string& part : missing) where = path_join(where, part);
        const std::string name = missing.back();
        missing.pop_back();
        target.folders_to_make = std::move(missing);
        return in_held_folder(OutputKind::file, where, name);
    }
};

// What a target is on the disk: its device and inode, when it is there.
bool identity_of(const OutputTarget& target, struct stat& st) {
    if (target.descriptor >= 0) return fstat(target.descriptor, &st) == 0;
    if (!target.folder) return false;
    int folder = target.folder->fd;
    Descriptor entered;
    for (const std::string& part : target.folders_to_make) {
        entered = Descriptor(openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (entered.fd < 0) return false;
        folder = entered.fd;
    }
    return fstatat(folder, target.name.c_str(), &st, 0) == 0;
}

}  // namespace

// The system keeps another user's link in a shared sticky folder from being
// followed, and such a FIFO from being opened to create, only at the end of
// a path and only where fs.protected_symlinks and fs.protected_fifos say so.
// The resolution reads links and opens FIFOs itself, so it keeps that rule
// itself, on the way too and whatever the machine's setting.
std::string planted_problem(int folder, const std::string& words, const struct stat& node, const char* what,
                            const char* done_to) {
    struct stat st;
    if (fstat(folder, &st) != 0) return "its folder cannot be examined: " + std::string(std::strerror(errno));
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    if (!shared || node.st_uid == geteuid() || node.st_uid == st.st_uid) return {};
    const std::string real = held_folder_path(folder);
    return std::string("a ") + what + " of " + user_named(node.st_uid) + " in \"" +
           (real.empty() ? (words.empty() ? "." : words) : real) + "\", a sticky folder every user may write to, where only a " +
           what + " of your own or of the folder's owner is " + done_to + ": write elsewhere, or remove the " + what;
}

HeldFolder::~HeldFolder() {
    if (fd >= 0) close(fd);
}

OutputTarget output_target(const std::string& path) {
    OutputTarget target;
    target.named = path;
    target.path = path;
    if (path.empty()) return target;
    Resolution resolution{target, 0, Descriptor(), "", std::nullopt};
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
    // Neither is there yet: where each would be made, below the folder held.
    struct stat fa, fb;
    if (!a.folder || !b.folder || fstat(a.folder->fd, &fa) != 0 || fstat(b.folder->fd, &fb) != 0) return false;
    return fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino && a.folders_to_make == b.folders_to_make &&
           a.name == b.name;
}

bool names_standard_output(const OutputTarget& target) {
    if (target.kind != OutputKind::stream) return false;
    struct stat out, named;
    return fstat(STDOUT_FILENO, &out) == 0 && identity_of(target, named) && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}
