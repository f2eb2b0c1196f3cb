#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>

#include "platform/fatal_error.h"
#include "platform/log.h"
#include "platform/strings.h"

static std::atomic<int64_t> write_fault_after{-1};
static void (*before_rename_hook)() = nullptr;

void set_before_rename_hook(void (*hook)()) { before_rename_hook = hook; }
static std::atomic<int> write_fault_writes{-1};  // writes left to fault; -1: all
static std::mutex open_fault_mutex;
static std::map<std::string, int> open_faults;  // path -> errno of its refused open
static std::atomic<bool> any_open_fault{false};

void set_write_fault_after_bytes(int64_t bytes) { set_write_fault_after_bytes(bytes, -1); }

void set_write_fault_after_bytes(int64_t bytes, int writes) {
    write_fault_writes = writes;
    write_fault_after = bytes;
}

// The fault that applies to the write starting now (-1: none).
static int64_t take_write_fault() {
    int64_t fault = write_fault_after.load();
    if (fault < 0 || write_fault_writes.load() < 0) return fault;
    if (write_fault_writes.fetch_sub(1) > 0) return fault;
    write_fault_writes = 0;
    return -1;
}

std::string path_join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out.append(b);
    return out;
}

// Backslashes become slashes; trailing separators go (but "/" stays "/").
static std::string normalise_dir(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

void set_open_fault_for_tests(const std::string& path, int error) {
    std::lock_guard lock(open_fault_mutex);
    if (error)
        open_faults[normalise_dir(path)] = error;
    else
        open_faults.erase(normalise_dir(path));
    any_open_fault = !open_faults.empty();
}

// True, with errno set, when a test has made opening `path` fail.
static bool open_is_faulted(const std::string& path) {
    if (!any_open_fault) return false;
    std::lock_guard lock(open_fault_mutex);
    auto it = open_faults.find(normalise_dir(path));
    if (it == open_faults.end()) return false;
    errno = it->second;
    return true;
}

void ignore_file_size_limit_signal() { signal(SIGXFSZ, SIG_IGN); }

bool directory_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ensure_directory(const std::string& path) {
    if (path.empty() || !is_valid_utf8(path)) {
        errno = path.empty() ? ENOENT : EILSEQ;
        return false;
    }
    std::string p = normalise_dir(path);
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

int open_regular_file(const std::string& path) {
    if (path.empty() || open_is_faulted(path)) return -1;
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool read_whole_file(const std::string& path, std::string& out) {
    return read_whole_file(path, out, std::numeric_limits<uint64_t>::max());
}

bool read_whole_file(const std::string& path, std::string& out, uint64_t max_size) {
    out.clear();
    int fd = open_regular_file(path);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && uint64_t(st.st_size) > max_size) {
        close(fd);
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
    close(fd);
    if (!ok) out.clear();
    return ok;
}

std::string read_failure_reason(const std::string& path, int error) {
    struct stat st;
    if (error == EINVAL && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode)    ? "is a folder"
               : S_ISFIFO(st.st_mode) ? "is a FIFO"
               : S_ISSOCK(st.st_mode) ? "is a socket"
                                      : "is a device";
    }
    if (error == read_changed_errno) return "it changed while being read (it ended before the size it had when opened)";
    return std::strerror(error);
}

static bool write_all(int fd, const char* data, uint64_t size) {
    int64_t fault = take_write_fault();
    uint64_t limit = fault >= 0 ? std::min<uint64_t>(size, uint64_t(fault)) : size;
    uint64_t done = 0;
    while (done < limit) {
        ssize_t n = write(fd, data + done, size_t(std::min<uint64_t>(limit - done, 0x7FFFF000)));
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

// The temporaries of `path` are its name, ".tmp-" and six letters or digits
// drawn at random for each write.
static constexpr std::string_view temporary_infix = ".tmp-";
static constexpr size_t temporary_suffix_length = 6;

static std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void remove_stale_temporaries(const std::string& path) {
    if (path.empty()) return;
    const std::string folder = folder_of(path);
    const std::string prefix = path.substr(path.rfind('/') + 1) + std::string(temporary_infix);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + temporary_suffix_length || !name.starts_with(prefix)) continue;
        const std::string candidate = path_join(folder, name);
        int fd = open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A live writer holds the lock on its temporary until it has renamed
        // it; one we can lock was left by a process that died before that.
        // The name must still be the file we locked: never remove another.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(candidate.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            unlink(candidate.c_str());
        close(fd);
    }
    closedir(dir);
}

// Bits for a temporary's name: the kernel's, else the process id, the
// clock and a count. Never the game's generators, which a run replays from
// its seed.
static uint64_t name_bits() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
    static std::atomic<uint64_t> count{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t(getpid()) << 32) ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^
           (++count * 0x9E3779B97F4A7C15ull);
}

// A new temporary beside `path`, made with `mode` (less the umask), and
// locked for as long as it is open so that no other process takes it for a
// leftover. O_EXCL makes its name this write's alone.
static int create_locked_temporary(const std::string& path, mode_t mode, std::string& tmp) {
    if (open_is_faulted(folder_of(path))) return -1;
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint64_t bits = name_bits();
        tmp = path + std::string(temporary_infix);
        for (size_t i = 0; i < temporary_suffix_length; ++i, bits /= 62) tmp += letters[bits % 62];
        int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st;
        // Between the open and flock another process may have removed it as a
        // leftover: then its link count is 0 and a new one is made.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool write_all_to_file(int fd, const void* data, uint64_t size) {
    return write_all(fd, static_cast<const char*>(data), size);
}

bool write_whole_file(const std::string& path, const void* data, uint64_t size) {
    if (path.empty() || (size != 0 && !data)) return false;
    // Only a regular file is ever replaced: a FIFO, device or folder of that
    // name is the player's, not ours.
    struct stat target;
    const bool replacing = stat(path.c_str(), &target) == 0;
    if (replacing && !S_ISREG(target.st_mode)) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    remove_stale_temporaries(path);
    std::string tmp;
    // A new file's permissions are the umask's (and a default ACL's); one
    // that replaces a file starts private and takes the old one's.
    int fd = create_locked_temporary(path, replacing ? 0600 : 0666, tmp);
    if (fd < 0) return false;
    if (replacing) {
        // The group first: changing it may clear set-id bits that the mode
        // then puts back.
        if (fchown(fd, uid_t(-1), target.st_gid) != 0) {
            // A group the process may not give: the new file keeps its own.
        }
        fchmod(fd, target.st_mode & 07777);
    }
    bool ok = write_all(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    if (ok && before_rename_hook) before_rename_hook();
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    // The caller reports why the write failed: keep the failing call's errno
    // past the clean-up.
    const int error = errno;
    if (!ok) unlink(tmp.c_str());
    // Closing releases the lock, after the temporary's name is gone.
    close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    int dir = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Moves `at` one link on: to where the symbolic link at `at` points. False
// when `at` is no link (or cannot be read).
static bool follow_link(std::string& at) {
    struct stat link;
    if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    std::string target(size_t(link.st_size > 0 ? link.st_size : 4095) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return false;
    target.resize(size_t(n));
    at = target[0] == '/' ? target : path_join(folder_of(at), target);
    return true;
}

// Where the chain of symbolic links at `path` ends when its last target does
// not exist yet: writing through the link makes that file. `path` itself
// when it is no link.
static std::string dangling_link_end(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 40 && follow_link(at); ++hop) {
    }
    return at;
}

// The descriptor of this process that `path` names by one of the kernel's
// own names for it, or -1. Opening such a name would reach the file behind
// the descriptor afresh: at offset 0 and without its O_APPEND, and a file
// there would be replaced by a rename, losing what a redirection put in it.
static int own_descriptor_named(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) return -1;
    const std::string at = full.lexically_normal().string();
    if (at == "/dev/stdin") return 0;
    if (at == "/dev/stdout") return 1;
    if (at == "/dev/stderr") return 2;
    std::string_view number;
    const std::string own_process = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                    std::string_view("/proc/thread-self/fd/"), std::string_view(own_process)}) {
        if (std::string_view(at).starts_with(folder)) number = std::string_view(at).substr(folder.size());
    }
    if (number.empty() || number.size() > 9) return -1;
    int descriptor = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return -1;
        descriptor = descriptor * 10 + (c - '0');
    }
    return descriptor;
}

// As above, also through a chain of ordinary links ("out.json" linked to
// "/dev/stdout").
static int own_descriptor_behind(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (const int descriptor = own_descriptor_named(at); descriptor >= 0) return descriptor;
        if (!follow_link(at)) return -1;
    }
    return -1;
}

OutputTarget output_target(const std::string& path) {
    OutputTarget target;
    target.path = path;
    if (path.empty()) return target;
    if (const int descriptor = own_descriptor_behind(path); descriptor >= 0) {
        target.kind = OutputKind::stream;
        target.descriptor = descriptor;
        return target;
    }
    struct stat link, st;
    if (lstat(path.c_str(), &link) != 0) return target;  // nothing there yet
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) {
            target.kind = OutputKind::refused;
            target.problem = "is a loop of symbolic links";
            return target;
        }
        // A dangling link: the write makes its target, and the link stays.
        target.path = dangling_link_end(path);
        return target;
    }
    if (S_ISREG(st.st_mode)) {
        if (S_ISLNK(link.st_mode)) {
            std::error_code error;
            const std::filesystem::path resolved = std::filesystem::canonical(path, error);
            if (!error) target.path = resolved.string();
        }
        return target;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
        target.kind = OutputKind::stream;
        return target;
    }
    target.kind = OutputKind::refused;
    target.problem = S_ISDIR(st.st_mode) ? "is a folder" : S_ISSOCK(st.st_mode) ? "is a socket" : "is no file";
    return target;
}

// Writes all bytes to a device or FIFO that exists, in place: never created,
// truncated or replaced. Opening a FIFO waits for its reader unless
// `wait_for_reader` is false (then no reader fails with ENXIO). errno on
// failure.
static bool write_to_stream(const std::string& path, const void* data, uint64_t size, bool wait_for_reader) {
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (wait_for_reader ? 0 : O_NONBLOCK);
    const int fd = open(path.c_str(), flags);
    if (fd < 0) return false;
    struct stat st;
    // Only what output_target calls a stream, checked on the open file: a
    // regular file put there since would be written over in place.
    bool ok = fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
    if (!ok) errno = EEXIST;
    // The reader is there: let a full pipe wait for it rather than cut the text.
    if (ok && !wait_for_reader) ok = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    ok = ok && write_all(fd, static_cast<const char*>(data), size);
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

// Why no file can be made at `path`, found by doing it: the folders above it
// that are missing are made, the temporary that write_whole_file makes for
// it is created, and all of them are removed again. The failing path and
// the system's reason; empty when the file can be made.
static std::string file_creation_problem(const std::string& path) {
    // What looking at the folders cannot tell (a name too long, a folder the
    // system refuses to write in whatever its mode says, a name the folder
    // maker refuses) only making the file can.
    const std::vector<std::string> made = missing_parent_folders(path);
    const std::string folder = folder_of(path);
    if (!ensure_directory(folder)) {
        const int error = errno;
        remove_empty_folders(made);
        return folder + ": " + std::strerror(error);
    }
    std::string temporary;
    const int fd = create_locked_temporary(path, 0600, temporary);
    const int error = errno;
    if (fd >= 0) {
        unlink(temporary.c_str());
        close(fd);
    }
    remove_empty_folders(made);
    return fd >= 0 ? std::string() : path + ": " + std::strerror(error);
}

// The FIFOs check_output opened, by path, until publish_output writes them.
static std::mutex held_fifos_mutex;
static std::map<std::string, int> held_fifos;

// Opens a FIFO for writing without waiting for a reader (none: ENXIO) and
// keeps it open; true for anything that is no FIFO.
static bool hold_fifo(const std::string& path, std::string& why) {
    std::lock_guard lock(held_fifos_mutex);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || held_fifos.count(path)) return true;
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The reader is there: a full pipe waits for it rather than cut the text.
    if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        why = path + ": " + std::strerror(errno) + (errno == ENXIO ? " (the FIFO has no reader)" : "");
        if (fd >= 0) close(fd);
        return false;
    }
    held_fifos[path] = fd;
    return true;
}

// The open end check_output kept for `path`, taken out of the list unless
// `keep`; -1 when there is none.
static int held_fifo(const std::string& path, bool keep) {
    std::lock_guard lock(held_fifos_mutex);
    const auto held = held_fifos.find(path);
    if (held == held_fifos.end()) return -1;
    const int fd = held->second;
    if (!keep) held_fifos.erase(held);
    return fd;
}

OutputCheck check_output(const std::string& path, std::string& why) {
    why.clear();
    // The file layer makes no folder whose name is not UTF-8: every mode
    // refuses such a path at once, by name, rather than fail on it later.
    if (!is_valid_utf8(path)) {
        why = "is not valid UTF-8, which every path the game writes must be";
        return OutputCheck::refused;
    }
    const OutputTarget target = output_target(path);
    if (target.kind == OutputKind::refused) {
        why = target.problem;
        return OutputCheck::refused;
    }
    if (target.descriptor >= 0) {
        const int flags = fcntl(target.descriptor, F_GETFL);
        if (flags < 0) {
            why = path + ": descriptor " + std::to_string(target.descriptor) + " is not open";
            return OutputCheck::unwritable;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            why = path + ": descriptor " + std::to_string(target.descriptor) + " is open only for reading";
            return OutputCheck::unwritable;
        }
        return OutputCheck::ok;
    }
    if (target.kind == OutputKind::stream) return hold_fifo(path, why) ? OutputCheck::ok : OutputCheck::unwritable;
    why = file_creation_problem(target.path);
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

// Writes to an open stream end and, unless `keep`, closes it.
static bool write_open_stream(int fd, std::string_view bytes, bool keep) {
    const bool written = write_all(fd, bytes.data(), bytes.size());
    const int error = errno;
    if (!keep && close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode) {
    std::string failure;
    if (target.kind == OutputKind::refused) {
        failure = "Not writing " + target.path + ": it " + target.problem;
    } else if (target.kind == OutputKind::file) {
        if (mode.make_folders && !ensure_directory(folder_of(target.path)))
            failure = "Failed to create directories for: " + target.path + ": " + std::strerror(errno);
        else if (!write_whole_file(target.path, bytes))
            failure = "Failed to write file: " + target.path + ": " + std::strerror(errno);
    } else if (target.descriptor >= 0) {
        // The process's own descriptor stays open: the run may write to it again.
        if (!write_open_stream(target.descriptor, bytes, true))
            failure = "Failed to write: " + target.path + ": " + std::strerror(errno);
    } else if (const int fd = held_fifo(target.path, mode.repeated); fd >= 0) {
        if (!write_open_stream(fd, bytes, mode.repeated))
            failure = "Failed to write: " + target.path + ": " + std::strerror(errno);
    } else if (!write_to_stream(target.path, bytes.data(), bytes.size(), !mode.repeated)) {
        failure = "Failed to write: " + target.path + ": " + std::strerror(errno);
    }
    if (failure.empty()) return true;
    // A repeated write that fails fails again a moment later: only whole
    // outputs' failures go to the log, which would otherwise grow all run.
    if (!mode.repeated) log_line(failure);
    if (why) *why = failure;
    return false;
}

bool erase_file(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

std::vector<std::string> missing_parent_folders(const std::string& path) {
    std::vector<std::string> missing;
    std::string folder = path;
    for (;;) {
        size_t slash = folder.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        folder.resize(slash);
        struct stat st;
        if (lstat(folder.c_str(), &st) == 0) break;
        missing.push_back(folder);
    }
    return missing;
}

void remove_empty_folders(const std::vector<std::string>& folders) {
    // Longer paths first, so a folder goes before the parent that holds it.
    std::vector<std::string> ordered = folders;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : ordered) rmdir(folder.c_str());
}

bool same_file(const std::string& a_named, const std::string& b_named) {
    if (a_named.empty() || b_named.empty()) return false;
    struct stat sa, sb;
    if (stat(a_named.c_str(), &sa) == 0 && stat(b_named.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A dangling link names the file that writing through it makes.
    const std::string a = dangling_link_end(a_named), b = dangling_link_end(b_named);
    // At least one is not there yet: compare where writing each would land.
    // weakly_canonical resolves the part that exists and tidies the rest
    // ("missing/../r.html" is "r.html").
    auto resolved = [](const std::string& path) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(path, error);
        if (error) return std::filesystem::path(path).lexically_normal();
        std::filesystem::path canonical = std::filesystem::weakly_canonical(full, error);
        return error ? full.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

bool list_directory(const std::string& path, std::vector<DirEntry>& out) {
    out.clear();
    if (path.empty()) return false;
    std::string folder = normalise_dir(path);
    if (!directory_exists(folder) || open_is_faulted(folder)) return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    // Only readdir's own failure fails the listing. An entry whose stat fails
    // (renamed or deleted since readdir saw it, a dangling link) is simply not
    // a file here; its errno must not be taken for the end of a broken read,
    // so errno is cleared before every readdir.
    bool ok = true;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string full = path_join(folder, name);
        struct stat st;
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        uint64_t ticks = uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100 +
                         116444736000000000ull;
        out.push_back({full, name, ticks});
    }
    const int error = errno;
    closedir(dir);
    if (!ok) {
        out.clear();
        errno = error;
        return false;
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

void check_cloud_save_access() {
    const std::string words = " while testing access to the saves folder. Directory: ";
    // Each message ends with why the system refused ("Permission denied",
    // "No space left on device"): that, not the code, tells the player what
    // to mend.
    auto fail = [&](const char* code, const std::string& folder, const std::string& why) {
        fatal_error(0, std::string("Error ") + code + words + folder + ": " + why);
    };
    std::string base = app_data_dir_utf8();
    if (base.empty()) {
        const int error = errno;
        const std::string tried = app_data_dir_path();
        if (tried.empty()) fatal_error(0, "Error CW01" + words + "(unknown): APPDATA, XDG_DATA_HOME and HOME are all unset");
        fail("CW01", tried, std::strerror(error));
    }
    std::string folder = path_join(base, "CloudSave");
    if (!ensure_directory(folder)) fail("CW02", folder, std::strerror(errno));
    std::string probe = path_join(folder, "temp-write-check.txt");
    static const char text[] = "cloudsave write check";
    if (!write_whole_file(probe, text, 21)) fail("CW03", folder, std::strerror(errno));
    std::string back;
    if (!read_whole_file(probe, back)) {
        const int error = errno;
        erase_file(probe);
        fail("CW04", folder, std::strerror(error));
    }
    if (back.size() != 21 || std::memcmp(back.data(), text, 21) != 0) {
        erase_file(probe);
        fail("CW05", folder, "the test file read back differs from what was written");
    }
    if (!erase_file(probe)) fail("CW06", folder, std::strerror(errno));
}
