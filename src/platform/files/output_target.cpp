#include "platform/files/output_target.h"

#include <fcntl.h>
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

#include "platform/files/app_data.h"
#include "platform/files/descriptor.h"
#include "platform/files/files.h"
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

// True when `folder` lies in the kernel's /proc, whose links ("pipe:[12]",
// "/home/x (deleted)") name what the kernel holds, not paths to read.
bool in_proc(int folder) {
    struct statfs fs;
    return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

constexpr const char* loop_of_links = "is a loop of symbolic links";

// Why a file the kernel's link names cannot be written at `text`, the path
// the link gives (or, found gone when published, gave at start).
std::string kernel_file_gone_from(const std::string& text, bool during_run = false) {
    return "the file this link of the kernel's names is no longer at \"" + text +
           (during_run ? "\", the path it gave at start (deleted or moved during the run)"
                       : "\", the path it gives (deleted or moved)");
}

// Reads a path part by part as the system does, holding each folder it
// reaches, until the path ends: the target is then filled in and `ended` set.
struct Resolution {
    OutputTarget& target;
    std::vector<std::string> parts;    // still to read, the next one last
    std::vector<std::string> missing;  // from the first missing folder on: the folders to make, then the name
    int links = 0;
    Descriptor here;         // the folder reached
    std::string here_words;  // its path: folders that exist, no links among them
    // A file the kernel's own link names (/proc/<id>/fd/3), read on by the
    // path the kernel gives for it, which must still lead to that file: a
    // deleted one's ("/x/gone.json (deleted)") leads nowhere.
    struct KernelFile {
        std::string link, text;
        dev_t device;
        ino_t inode;
    };
    std::optional<KernelFile> kernel_file;
    bool ended = false;

    explicit Resolution(OutputTarget& output) : target(output) {}

    void refuse(std::string problem) {
        target.kind = OutputKind::refused;
        target.problem = std::move(problem);
        target.folder.reset();
        ended = true;
    }
    void unreachable(const std::string& at, const std::string& reason) {
        target.kind = OutputKind::unreachable;
        target.problem = at + ": " + reason;
        target.folder.reset();
        ended = true;
    }
    // The target is `name` in the folder held.
    void in_held_folder(OutputKind kind, const std::string& at, const std::string& name) {
        target.kind = kind;
        target.path = at;
        target.name = name;
        target.folder = std::make_shared<const Descriptor>(here.release());
        ended = true;
    }
    void own_descriptor(const std::string& at, int descriptor) {
        target.kind = OutputKind::own_descriptor;
        target.path = at;
        target.descriptor = descriptor;
        ended = true;
    }
    void kernel_file_gone() { unreachable(kernel_file->link, kernel_file_gone_from(kernel_file->text)); }
    bool from_root() {
        here = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        here_words = "/";
        return here.is_open();
    }

    // A path in the application-data folder is read on from the folder as
    // it was checked, by the same rules as every other file of it.
    bool from_app_data(const std::string& rest) {
        AppDataStart start = app_data_start();
        if (!start.problem.empty()) {
            target.kind = OutputKind::unreachable;
            target.problem = std::move(start.problem);
            ended = true;
            return false;
        }
        here = Descriptor(fcntl(start.folder->fd, F_DUPFD_CLOEXEC, 0));
        here_words = start.words;
        if (!here.is_open()) {
            unreachable(here_words, std::strerror(errno));
            return false;
        }
        missing = std::move(start.to_make);
        push_path_parts(parts, rest);
        return true;
    }

    void resolve(const std::string& path) {
        if (names_a_folder_by_its_form(path)) return refuse(names_a_folder);
        if (const std::optional<std::string> rest = path_in_app_data(path)) {
            if (from_app_data(*rest)) read_parts();
            return;
        }
        push_path_parts(parts, path);
        const bool absolute = path.starts_with('/');
        if (absolute ? !from_root() : !(here = Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))).is_open())
            return unreachable(absolute ? "/" : ".", std::strerror(errno));
        read_parts();
    }

    void read_parts() {
        while (!parts.empty() && !ended) {
            const std::string part = std::move(parts.back());
            parts.pop_back();
            if (part == "..")
                go_up();
            else
                read_part(part, parts.empty());
        }
        if (!ended) nothing_there_yet();
    }

    // ".." leaves a missing folder by its words; a folder that exists is
    // left as the system leaves it, which must be allowed to search it.
    void go_up() {
        if (!missing.empty()) return missing.pop_back();
        Descriptor up(openat(here.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up.is_open()) return unreachable(here_words.empty() ? "." : here_words, std::strerror(errno));
        here = std::move(up);
        here_words = parent_by_words(here_words);
    }

    // The next part, looked at in the folder held without following it: what
    // is judged is what is held.
    void read_part(const std::string& part, bool last) {
        if (!missing.empty()) return missing.push_back(part);
        const std::string at = path_join(here_words, part);
        if (const int descriptor = last ? own_descriptor_named(at) : -1; descriptor >= 0)
            return own_descriptor(at, descriptor);
        Descriptor node(openat(here.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!node.is_open() && errno == ENOENT) return missing.push_back(part);
        if (!node.is_open() || fstat(node.fd, &st) != 0) return unreachable(at, std::strerror(errno));
        if (S_ISLNK(st.st_mode)) return follow_link(at, part, last, node, st);
        if (last) return end_at(at, part, st, false);
        if (!S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
        here = std::move(node);
        here_words = at;
    }

    // A link is judged, then read on through its text from the folder it
    // stands in, so that each link of a chain is judged alike and ".." after
    // it is its target's parent.
    void follow_link(const std::string& at, const std::string& part, bool last, const Descriptor& node,
                     const struct stat& link) {
        if (++links > most_links) return refuse(loop_of_links);
        if (const std::string planted = planted_problem(here.fd, here_words, link, "link", "followed"); !planted.empty())
            return unreachable(at, planted);
        struct stat st;
        const int follow_error = fstatat(here.fd, part.c_str(), &st, 0) == 0 ? 0 : errno;
        if (follow_error == ELOOP) return refuse(loop_of_links);
        // Where the system will not follow it (EACCES, a name too long), its
        // answer stands; only a link to nothing yet is read for the file it names.
        if (follow_error != 0 && follow_error != ENOENT) return unreachable(at, std::strerror(follow_error));
        const std::string text = link_text_at(node.fd, "");
        if (in_proc(here.fd)) return follow_kernel_link(at, part, last, text, follow_error, st);
        if (text.empty()) return unreachable(at, std::strerror(errno));
        // At the end, its text names the file as the path would; on the way,
        // it must lead to a folder that is there, no missing one to make.
        if (last && names_a_folder_by_its_form(text)) return refuse(names_a_folder);
        if (!last && follow_error != 0) return unreachable(at, "a link to \"" + text + "\", which does not exist");
        if (!last && !S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
        read_on(text);
    }

    // The kernel's own link names what the kernel holds ("pipe:[12]"): it is
    // followed to what the system finds, never read as a path, but for a
    // file at the end, which is replaced where the path it gives leads.
    void follow_kernel_link(const std::string& at, const std::string& part, bool last, const std::string& text,
                            int follow_error, const struct stat& st) {
        if (follow_error != 0) return unreachable(at, std::strerror(follow_error));
        if (last && S_ISREG(st.st_mode) && text.starts_with('/')) {
            kernel_file = KernelFile{at, text, st.st_dev, st.st_ino};
            return read_on(text);
        }
        if (last) return end_at(at, part, st, true);
        if (!S_ISDIR(st.st_mode)) return unreachable(at, std::strerror(ENOTDIR));
        here = Descriptor(openat(here.fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!here.is_open()) return unreachable(at, std::strerror(errno));
        here_words = held_folder_path(here.fd);
        if (here_words.empty()) here_words = at;
    }

    // A link's text is read on from the root when it starts there, else from
    // the folder held.
    void read_on(const std::string& text) {
        if (text.starts_with('/') && !from_root()) return unreachable("/", std::strerror(errno));
        push_path_parts(parts, text);
    }

    // What stands at `name` in the folder held (`st`, links followed) ends the path `at`.
    void end_at(const std::string& at, const std::string& name, const struct stat& st, bool kernel_link) {
        if (kernel_file && (st.st_dev != kernel_file->device || st.st_ino != kernel_file->inode))
            return kernel_file_gone();
        if (S_ISREG(st.st_mode)) {
            if (kernel_file) target.kernel_file = OutputTarget::KernelFile{kernel_file->link, st.st_dev, st.st_ino};
            return in_held_folder(OutputKind::file, at, name);
        }
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
            const std::string planted =
                S_ISFIFO(st.st_mode) && !kernel_link ? planted_problem(here.fd, here_words, st, "FIFO", "written") : "";
            if (!planted.empty()) return unreachable(at, planted);
            target.through_kernel_link = kernel_link;
            return in_held_folder(OutputKind::stream, at, name);
        }
        target.path = at;
        refuse(S_ISDIR(st.st_mode) ? "is a folder" : S_ISSOCK(st.st_mode) ? "is a socket" : "is no file");
    }

    // Nothing stands at the end yet: a file to make, with the folders missing
    // on the way.
    void nothing_there_yet() {
        if (kernel_file) return kernel_file_gone();
        if (missing.empty()) return refuse(names_a_folder);
        std::string where = here_words;
        for (const std::string& part : missing) where = path_join(where, part);
        const std::string name = missing.back();
        missing.pop_back();
        target.folders_to_make = std::move(missing);
        in_held_folder(OutputKind::file, where, name);
    }
};

// What a target is on the disk: its device and inode, when it is there.
bool identity_of(const OutputTarget& target, struct stat& st) {
    if (target.kind == OutputKind::own_descriptor) return fstat(target.descriptor, &st) == 0;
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
bool planted_in_shared_folder(const struct stat& folder, const struct stat& node) {
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && node.st_uid != geteuid() && node.st_uid != folder.st_uid;
}

std::string planted_problem(int folder, const std::string& words, const struct stat& node, const char* what,
                            const char* done_to) {
    struct stat st;
    if (fstat(folder, &st) != 0) return "its folder cannot be examined: " + std::string(std::strerror(errno));
    if (!planted_in_shared_folder(st, node)) return {};
    const std::string real = held_folder_path(folder);
    return std::string("a ") + what + " of " + user_named(node.st_uid) + " in \"" +
           (real.empty() ? (words.empty() ? "." : words) : real) + "\", a sticky folder every user may write to, where only a " +
           what + " of your own or of the folder's owner is " + done_to + ": write elsewhere, or remove the " + what;
}

OutputTarget output_target(const std::string& path) {
    OutputTarget target;
    target.named = path;
    target.path = path;
    if (path.empty()) return target;  // none
    target.kind = OutputKind::file;
    Resolution resolution(target);
    // The file layer makes no folder whose name is not UTF-8: every mode
    // refuses such a path at once, by name, rather than fail on it later.
    if (!is_valid_utf8(path))
        resolution.refuse("is not valid UTF-8, which every path the game writes must be");
    else
        resolution.resolve(path);
    return target;
}

std::string kernel_file_problem(const OutputTarget& target) {
    if (!target.kernel_file || target.kind != OutputKind::file) return {};
    struct stat st;
    if (fstatat(held_folder_fd(target), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == target.kernel_file->device && st.st_ino == target.kernel_file->inode)
        return {};
    return target.kernel_file->link + ": " + kernel_file_gone_from(target.path, true);
}

bool same_output_file(const OutputTarget& a, const OutputTarget& b) {
    const auto names_a_file = [](const OutputTarget& t) { return t.kind == OutputKind::file || written_in_place(t); };
    if (!names_a_file(a) || !names_a_file(b)) return false;
    struct stat sa, sb;
    const bool a_there = identity_of(a, sa), b_there = identity_of(b, sb);
    if (a_there && b_there) return same_file(sa, sb);
    if (a_there || b_there) return false;
    // Neither is there yet: where each would be made, below the folder held.
    struct stat fa, fb;
    if (!a.folder || !b.folder || fstat(a.folder->fd, &fa) != 0 || fstat(b.folder->fd, &fb) != 0) return false;
    return same_file(fa, fb) && a.folders_to_make == b.folders_to_make &&
           a.name == b.name;
}

bool names_standard_output(const OutputTarget& target) {
    if (!written_in_place(target)) return false;
    struct stat out, named;
    return fstat(STDOUT_FILENO, &out) == 0 && identity_of(target, named) && same_file(named, out);
}
