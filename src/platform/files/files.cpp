#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/files/app_data.h"
#include "platform/files/descriptor.h"
#include "platform/files/file_faults.h"
#include "platform/files/unfinished_file.h"
#include "platform/strings.h"

std::string path_join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    // On Linux a backslash is a character of a name like any other: the
    // folder dir\ holds dir\/r.json, and dir\r.json is another file beside it.
    if (out.back() != '/') out += '/';
    out.append(b);
    return out;
}

std::string normalise_dir(std::string_view path) {
    // A backslash stays a character of the name, as in path_join.
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

void ignore_file_size_limit_signal() { signal(SIGXFSZ, SIG_IGN); }

bool directory_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(reachable_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ensure_directory(const std::string& path) {
    if (path.empty() || !is_valid_utf8(path)) {
        errno = path.empty() ? ENOENT : EILSEQ;
        return false;
    }
    std::string p = reachable_path(normalise_dir(path));
    if (p.empty()) {
        errno = EACCES;  // in an application-data folder that is not used
        return false;
    }
    if (directory_exists(p)) return true;
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i != p.size() && p[i] != '/') continue;
        std::string prefix = p.substr(0, i);
        if (directory_exists(prefix)) continue;
        if (mkdir(prefix.c_str(), 0755) != 0) {
            if (errno != EEXIST) return false;
            if (directory_exists(prefix)) continue;
            errno = ENOTDIR;  // a file stands where the folder should be
            return false;
        }
    }
    return directory_exists(p);
}

Descriptor open_regular_file(const std::string& path) {
    if (path.empty()) errno = ENOENT;
    if (path.empty() || open_is_faulted(path)) return {};
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    Descriptor file(open(reachable_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (file.is_open() && (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        errno = EINVAL;
        return {};
    }
    return file;
}

bool read_whole_file(const std::string& path, std::string& out) {
    return read_whole_file(path, out, std::numeric_limits<uint64_t>::max());
}

bool read_whole_file(const std::string& path, std::string& out, uint64_t max_size) {
    out.clear();
    const Descriptor file = open_regular_file(path);
    if (!file.is_open()) return false;
    const int fd = file.fd;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && uint64_t(st.st_size) > max_size) {
        errno = EFBIG;
        return false;
    }
    if (ok && st.st_size > 0) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Shorter than its size: it changed under us. Say so rather
                // than leave an older call's errno as the reason.
                if (n == 0) errno = read_changed_errno;
                ok = false;
                break;
            }
            done += size_t(n);
        }
    }
    if (!ok) out.clear();
    return ok;
}

std::string read_failure_reason(const std::string& path, int error) {
    struct stat st;
    if (error == EINVAL && stat(reachable_path(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode)    ? "is a folder"
               : S_ISFIFO(st.st_mode) ? "is a FIFO"
               : S_ISSOCK(st.st_mode) ? "is a socket"
                                      : "is a device";
    }
    if (error == read_changed_errno) return "it changed while being read (it ended before the size it had when opened)";
    return std::strerror(error);
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

Descriptor open_folder(const std::string& path) {
    return Descriptor(open(reachable_path(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

void push_path_parts(std::vector<std::string>& parts, std::string_view path) {
    const size_t below = parts.size();
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    std::reverse(parts.begin() + std::ptrdiff_t(below), parts.end());
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string user_named(uid_t uid) {
    std::string who = "user " + std::to_string(uid);
    struct passwd entry {};
    struct passwd* found = nullptr;
    char names[1024];
    if (getpwuid_r(uid, &entry, names, sizeof names, &found) == 0 && found) who += std::string(" (") + found->pw_name + ")";
    return who;
}

std::string group_named(gid_t gid) {
    std::string group = "group " + std::to_string(gid);
    struct group entry {};
    struct group* found = nullptr;
    char names[4096];
    if (getgrgid_r(gid, &entry, names, sizeof names, &found) == 0 && found) group += std::string(" (") + found->gr_name + ")";
    return group;
}

std::string link_text_at(int folder, const char* name) {
    std::string text(PATH_MAX, '\0');
    const ssize_t n = readlinkat(folder, name, text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return {};
    text.resize(size_t(n));
    return text;
}

std::string held_folder_path(int folder) {
    return link_text_at(AT_FDCWD, ("/proc/self/fd/" + std::to_string(folder)).c_str());
}

static constexpr const char* access_acl_name = "system.posix_acl_access";

// The access ACL of the file `held` (O_PATH, which the xattr calls refuse),
// read through /proc, else through an open of `name` in `folder` that is
// still the same file. Empty when it has none.
static bool read_access_acl(int held, const struct stat& st, int folder, const std::string& name, std::string& acl) {
    const std::string proc_path = "/proc/self/fd/" + std::to_string(held);
    Descriptor opened;
    const auto get = [&](void* value, size_t size) {
        return opened.is_open() ? fgetxattr(opened.fd, access_acl_name, value, size)
                             : getxattr(proc_path.c_str(), access_acl_name, value, size);
    };
    acl.clear();
    if (get(nullptr, 0) < 0 && errno == ENOENT) {
        opened = Descriptor(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat now;
        if (!opened.is_open() || fstat(opened.fd, &now) != 0) return false;
        if (!same_file(now, st)) {
            errno = EAGAIN;  // replaced meanwhile
            return false;
        }
    }
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size >= 0) acl.resize(size_t(size));
        const ssize_t read = size > 0 ? get(acl.data(), acl.size()) : size;
        if (read >= 0) {
            acl.resize(size_t(read));
            return true;
        }
        acl.clear();
        if (errno == ERANGE) continue;  // it grew meanwhile
        // None, or a file system without ACLs.
        return errno == ENODATA || errno == EOPNOTSUPP;
    }
}

bool rights_to_keep(int folder, const std::string& name, std::optional<KeptRights>& kept) {
    kept.reset();
    // Not followed: a link's target may be anyone's. Another user's file
    // (planted in /tmp, say) would hand its mode to a file of root's: a
    // set-id bit, or write access for that user. Nor one with a second name,
    // which another user may have made for a file of root's they can write.
    const Descriptor held(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!held.is_open() || fstat(held.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_nlink != 1)
        return true;
    std::string acl;
    if (!read_access_acl(held.fd, st, folder, name, acl)) return false;
    kept = KeptRights{mode_t(st.st_mode & 0777), st.st_gid, std::move(acl)};
    return true;
}

// Takes the bits of the ACL's owning-group entry away, for a file whose
// group is not the one they were given to. True when the ACL has a mask
// entry, which the mode's group bits then stand for.
static bool clear_owning_group_entry(std::string& acl) {
    constexpr size_t header = 4, entry = 8;  // {u16 tag, u16 perm, u32 id}, little-endian
    constexpr unsigned owning_group = 0x04, mask = 0x10;
    bool has_mask = false;
    for (size_t at = header; at + entry <= acl.size(); at += entry) {
        const unsigned tag = unsigned(uint8_t(acl[at])) | unsigned(uint8_t(acl[at + 1])) << 8;
        if (tag == owning_group) acl[at + 2] = acl[at + 3] = 0;
        has_mask = has_mask || tag == mask;
    }
    return has_mask;
}

bool give_rights(int fd, const KeptRights& rights, mode_t bits) {
    std::string acl = rights.acl;
    mode_t mode = rights.mode & bits & 0777;
    if (fchown(fd, uid_t(-1), rights.group) != 0) {
        if (errno != EPERM) return false;
        // Not a group of the process's: the file stays in its own (a setgid
        // folder's, say), to which the old group's bits were never given.
        const bool mask_holds_group_bits = !acl.empty() && clear_owning_group_entry(acl);
        if (!mask_holds_group_bits) mode &= ~mode_t(070);
    }
    // Setting an ACL sets the mode's bits from it, and the mode after it
    // sets the ACL's owner, mask and other entries: both end as they were.
    const bool acl_given = acl.empty() ? fremovexattr(fd, access_acl_name) == 0 || errno == ENODATA ||
                                             errno == EOPNOTSUPP
                                       : fsetxattr(fd, access_acl_name, acl.data(), acl.size(), 0) == 0;
    return acl_given && fchmod(fd, mode) == 0;
}

bool write_all_to_file(int fd, const void* data, uint64_t size) {
    const int64_t fault = take_write_fault();
    const uint64_t limit = fault >= 0 ? std::min<uint64_t>(size, uint64_t(fault)) : size;
    const char* bytes = static_cast<const char*>(data);
    uint64_t done = 0;
    while (done < limit) {
        const ssize_t n = write(fd, bytes + done, size_t(std::min(limit - done, largest_single_write)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += uint64_t(n);
    }
    if (fault >= 0) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

bool write_whole_file_in(int folder, const std::string& name, const void* data, uint64_t size, bool* rights_not_kept) {
    if (rights_not_kept) *rights_not_kept = false;
    if (name.empty() || (size != 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    // Only a regular file is ever replaced: a FIFO, device or folder of that
    // name is the player's, not ours.
    struct stat target;
    if (fstatat(folder, name.c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode)) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    remove_stale_temporaries_in(folder, name);
    std::optional<KeptRights> kept;
    if (!rights_to_keep(folder, name, kept)) {
        if (rights_not_kept) *rights_not_kept = true;
        return false;
    }
    // It starts private when it takes a file's rights, else as any new file.
    UnfinishedFile temporary = make_temporary_in(folder, name, kept ? 0600 : 0666);
    if (!temporary.made()) return false;
    const int fd = temporary.file.fd;
    // Rights it cannot keep: the old file stays rather than come back more
    // open or more closed than it was.
    if (kept && !give_rights(fd, *kept, 0777)) {
        if (rights_not_kept) *rights_not_kept = true;
        return false;
    }
    if (!write_all_to_file(fd, data, size) || fsync(fd) != 0) return false;
    file_stage_reached(FileStage::whole);
    if (renameat(folder, temporary.name.c_str(), folder, name.c_str()) != 0) return false;
    temporary.keep();
    // Make the rename itself durable.
    const Descriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.is_open()) fsync(listing.fd);
    return true;
}

bool write_whole_file(const std::string& path, const void* data, uint64_t size) {
    if (path.empty() || (size != 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    const Descriptor folder = open_folder(folder_of(path));
    return folder.is_open() && write_whole_file_in(folder.fd, file_name_of(path), data, size);
}

bool erase_file(const std::string& path) {
    if (path.empty()) errno = ENOENT;
    return !path.empty() && unlink(reachable_path(path).c_str()) == 0;
}

bool list_directory(const std::string& path, std::vector<DirEntry>& out) {
    out.clear();
    const std::string folder = normalise_dir(path);
    // Listed where the system reaches it; each entry named by the path given.
    const std::string reach = reachable_path(folder);
    struct stat st;
    if (path.empty()) errno = ENOENT;
    if (path.empty() || stat(reach.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (open_is_faulted(folder)) return false;
    const FolderListing listing(opendir(reach.c_str()));
    if (!listing.dir) return false;
    // Only readdir's own failure fails the listing. An entry whose stat fails
    // (renamed or deleted since readdir saw it, a dangling link) is simply not
    // a file here; its errno must not be taken for the end of a broken read,
    // so errno is cleared before every readdir.
    bool ok = true;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(listing.dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string full = path_join(folder, name);
        struct stat st;
        if (stat(path_join(reach, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        uint64_t ticks = uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100 +
                         116444736000000000ull;
        out.push_back({full, name, ticks});
    }
    if (!ok) {
        out.clear();
        return false;
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}
