#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

#include "platform/clock.h"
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

// How long a write to a stream waits, once a stop signal has come, for a
// reader that takes nothing: the stop must not hang on a reader that stalled.
static constexpr int64_t stopping_patience_ns = 1'000'000'000;
// How often a write waiting on a stream's reader looks at the stop flag.
static constexpr int stop_check_ms = 100;

// What a write to a stream (a pipe, FIFO, device or socket) does while its
// reader takes nothing.
struct StreamWait {
    // Set once the run is stopping: the write then gives up after
    // stopping_patience_ns in which the reader took nothing.
    const volatile int* stop = nullptr;
    // One of many lines a watcher follows: one the reader cannot take at
    // once is skipped, never waited for.
    bool gauge = false;
};

// Writes to a stream without ever sitting in a write the reader does not
// take: a descriptor of our own is non-blocking, and one the process was
// given (which others may share, so its flags stay as they are) is written
// only what poll says fits, a pipe's atomic size at a time. Waiting happens
// in poll, which a signal interrupts and which wakes often enough to see the
// stop flag.
static bool write_stream(int fd, const char* data, uint64_t size, StreamWait wait) {
    const int flags = fcntl(fd, F_GETFL);
    const bool nonblocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
    const uint64_t most = nonblocking ? 0x7FFFF000 : PIPE_BUF;
    uint64_t done = 0;
    int64_t waiting_since = 0;  // once stopping: the stop, or the reader's last take after it
    bool ready = nonblocking;
    while (done < size) {
        if (!ready) {
            pollfd writable = {fd, POLLOUT, 0};
            const int polled = poll(&writable, 1, wait.gauge && done == 0 ? 0 : stop_check_ms);
            if (polled < 0 && errno != EINTR) return false;
            ready = polled > 0;
        }
        if (ready) {
            const ssize_t n = write(fd, data + done, size_t(std::min(size - done, most)));
            if (n > 0) {
                done += uint64_t(n);
                if (waiting_since != 0) waiting_since = int64_t(now_ns());
                ready = nonblocking;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            ready = false;
        }
        if (wait.gauge && done == 0) return true;  // the reader misses this line
        if (wait.stop && *wait.stop) {
            const int64_t now = int64_t(now_ns());
            if (waiting_since == 0) {
                waiting_since = now;
            } else if (now - waiting_since >= stopping_patience_ns) {
                errno = reader_stalled_errno;
                return false;
            }
        }
    }
    return true;
}

static bool write_all(int fd, const char* data, uint64_t size, StreamWait wait = {}) {
    int64_t fault = take_write_fault();
    uint64_t limit = fault >= 0 ? std::min<uint64_t>(size, uint64_t(fault)) : size;
    struct stat st;
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!write_stream(fd, data, limit, wait)) return false;
    } else {
        uint64_t done = 0;
        while (done < limit) {
            ssize_t n = write(fd, data + done, size_t(std::min<uint64_t>(limit - done, 0x7FFFF000)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += uint64_t(n);
        }
    }
    if (fault >= 0) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Why a write failed, in words: the system's reason, or that a stalled
// reader was given up on.
static std::string failure_reason(int error) {
    if (error == reader_stalled_errno)
        return "its reader took nothing for a second after the stop signal";
    return std::strerror(error);
}

static std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a path: "r.json" of "out/r.json".
static std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A temporary's name marks it as this program's beyond doubt, so that the
// sweep for leftovers never takes a file of the player's for one: hidden,
// the output's name, ".quillmarsh-", the writing process's id and twelve
// letters or digits drawn at random (".r.json.quillmarsh-4242-Ab3dEf9hIjKl").
// Where that passes the longest name the folder takes, the output's name is
// left out (".quillmarsh-4242-Ab3dEf9hIjKl").
static constexpr std::string_view temporary_mark = ".quillmarsh-";
static constexpr size_t temporary_random_length = 12;
static constexpr std::string_view name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

static std::string temporary_name(const std::string& output_name, bool with_output_name) {
    std::string name = with_output_name ? "." + output_name : std::string();
    name += temporary_mark;
    name += std::to_string(getpid());
    name += '-';
    // 62^6 fits a draw of 64 bits twice over.
    for (size_t half = 0; half < 2; ++half) {
        uint64_t bits = name_bits();
        for (size_t i = 0; i < temporary_random_length / 2; ++i, bits /= name_letters.size())
            name += name_letters[bits % name_letters.size()];
    }
    return name;
}

// True exactly when `name` has the form of a temporary of `output_name`, in
// either form.
static bool is_temporary_name(std::string_view name, const std::string& output_name) {
    const std::string own_prefix = "." + output_name + std::string(temporary_mark);
    if (name.starts_with(own_prefix))
        name.remove_prefix(own_prefix.size());
    else if (name.starts_with(temporary_mark))
        name.remove_prefix(temporary_mark.size());
    else
        return false;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view id = name.substr(0, dash), random = name.substr(dash + 1);
    return !id.empty() && id.size() <= 10 && id[0] != '0' &&
           id.find_first_not_of("0123456789") == std::string_view::npos && random.size() == temporary_random_length &&
           random.find_first_not_of(name_letters) == std::string_view::npos;
}

void remove_stale_temporaries(const std::string& path) {
    if (path.empty()) return;
    const std::string folder = folder_of(path);
    const std::string output_name = name_of(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!is_temporary_name(name, output_name)) continue;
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

// The files being written now that are not yet where they belong (a
// temporary before its rename, a kept copy before it is whole), for a second
// stop signal, which ends the process at once: its handler removes them.
// A slot's path is written before it is marked named and not touched again
// until it is free, so the handler reads it whole; unlink is safe to call there.
namespace {
struct UnfinishedFile {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
enum : int { slot_free, slot_filling, slot_named };
UnfinishedFile unfinished_files[8];
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

// Marks `path`, a file this process has just made, as unfinished; the slot
// for forget_unfinished_file, or -1 when every slot is taken (the file is
// then left to the sweep).
static int note_unfinished_file(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int slot = 0; slot < int(std::size(unfinished_files)); ++slot) {
        int free = slot_free;
        if (!unfinished_files[slot].state.compare_exchange_strong(free, slot_filling)) continue;
        std::memcpy(unfinished_files[slot].path, path.c_str(), path.size() + 1);
        unfinished_files[slot].state.store(slot_named);
        return slot;
    }
    return -1;
}

static void forget_unfinished_file(int slot) {
    if (slot >= 0) unfinished_files[slot].state.store(slot_free);
}

void remove_unfinished_files() {
    for (UnfinishedFile& file : unfinished_files)
        if (file.state.load() == slot_named) unlink(file.path);
}

// A new temporary beside `path`, made with `mode` (less the umask), and
// locked for as long as it is open so that no other process takes it for a
// leftover. O_EXCL makes its name this write's alone. `slot` is its mark as
// unfinished, for the caller to forget once the name is gone.
static int create_locked_temporary(const std::string& path, mode_t mode, std::string& tmp, int& slot) {
    slot = -1;
    if (open_is_faulted(folder_of(path))) return -1;
    const std::string folder_part = path.substr(0, path.rfind('/') + 1);
    const std::string output_name = name_of(path);
    bool with_output_name = true;
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = folder_part + temporary_name(output_name, with_output_name);
        int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            // A long output name: the short form fits where the name itself does.
            if (errno == ENAMETOOLONG && with_output_name) {
                with_output_name = false;
                continue;
            }
            return -1;
        }
        slot = note_unfinished_file(tmp);
        struct stat st;
        // Between the open and flock another process may have removed it as a
        // leftover: then its link count is 0 and a new one is made.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        forget_unfinished_file(slot);
        slot = -1;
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
    int slot = -1;
    // A new file's permissions are the umask's (and a default ACL's); one
    // that replaces a file starts private and takes the old one's.
    int fd = create_locked_temporary(path, replacing ? 0600 : 0666, tmp, slot);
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
    forget_unfinished_file(slot);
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

// Opens a device or FIFO for writing without waiting: a FIFO with no reader
// fails (ENXIO) rather than hold the run until one comes. The descriptor
// stays non-blocking: write_stream waits in poll, where the stop is seen.
// -1 with `why` (the path and the system's reason) on failure.
static int open_stream(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)))
        return fd;
    // Only what output_target calls a stream, checked on the open file: a
    // regular file put there since would be written over in place.
    const int error = fd >= 0 ? EEXIST : errno;
    if (fd >= 0) close(fd);
    struct stat named;
    const bool fifo = stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
    why = path + ": " + std::strerror(error) + (error == ENXIO && fifo ? " (the FIFO has no reader)" : "");
    errno = error;
    return -1;
}

// Whether the folder's sticky bit keeps this process from replacing `path`:
// in such a folder (as /tmp is) only the file's owner, the folder's owner or
// a process with CAP_FOWNER may remove or rename over a file. Making the
// temporary beside it succeeds all the same; the rename at the end would not.
static bool sticky_folder_forbids_replacing(const std::string& path) {
    struct stat file, folder;
    if (lstat(path.c_str(), &file) != 0 || stat(folder_of(path).c_str(), &folder) != 0) return false;
    if (!(folder.st_mode & S_ISVTX)) return false;
    const uid_t self = geteuid();
    if (file.st_uid == self || folder.st_uid == self) return false;
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] = {};
    // Capabilities unknown: the rename decides, as it did before this check.
    if (syscall(SYS_capget, &header, capabilities) != 0) return false;
    return (capabilities[0].effective & (1u << CAP_FOWNER)) == 0;
}

// Why no file can be made at `path`, found by doing it: the folders above it
// that are missing are made, the temporary that write_whole_file makes for
// it is created, and all of them are removed again; then what the rename at
// the end needs: a name the folder takes, and leave to replace a file there.
// The failing path and the system's reason; empty when the file can be made.
static std::string file_creation_problem(const std::string& path) {
    // What looking at the folders cannot tell (a folder the system refuses to
    // write in whatever its mode says, a name the folder maker refuses) only
    // making the file can.
    const std::vector<std::string> made = missing_parent_folders(path);
    const std::string folder = folder_of(path);
    if (!ensure_directory(folder)) {
        const int error = errno;
        remove_empty_folders(made);
        return folder + ": " + std::strerror(error);
    }
    std::string temporary;
    int slot = -1;
    const int fd = create_locked_temporary(path, 0600, temporary, slot);
    const int error = errno;
    std::string problem;
    if (fd < 0) {
        problem = path + ": " + std::strerror(error);
    } else {
        unlink(temporary.c_str());
        forget_unfinished_file(slot);
        close(fd);
        // The temporary may take its short form where the name itself is too long.
        const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && name_of(path).size() > size_t(longest))
            problem = path + ": " + std::strerror(ENAMETOOLONG);
        else if (sticky_folder_forbids_replacing(path))
            problem = path + ": " + std::strerror(EPERM) +
                      " (a file of another owner in a folder with the sticky bit, which only its owner may replace)";
    }
    remove_empty_folders(made);
    return problem;
}

// The FIFOs and devices check_output opened, by path, until publish_output
// writes them.
static std::mutex held_streams_mutex;
static std::map<std::string, int> held_streams;

// Opens a FIFO or device for writing, as publishing will (a FIFO without
// waiting for a reader: none is a failure), and keeps it open; true for
// anything else.
static bool hold_stream(const std::string& path, std::string& why) {
    std::lock_guard lock(held_streams_mutex);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || held_streams.count(path) ||
        !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        return true;
    const int fd = open_stream(path, why);
    if (fd < 0) return false;
    held_streams[path] = fd;
    return true;
}

// The open end check_output kept for `path`, taken out of the list unless
// `keep`; -1 when there is none.
static int held_stream(const std::string& path, bool keep) {
    std::lock_guard lock(held_streams_mutex);
    const auto held = held_streams.find(path);
    if (held == held_streams.end()) return -1;
    const int fd = held->second;
    if (!keep) held_streams.erase(held);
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
    if (target.kind == OutputKind::stream) return hold_stream(path, why) ? OutputCheck::ok : OutputCheck::unwritable;
    why = file_creation_problem(target.path);
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

// Writes to an open stream and, unless `keep`, closes it.
static bool write_open_stream(int fd, std::string_view bytes, bool keep, StreamWait wait) {
    const bool written = write_all(fd, bytes.data(), bytes.size(), wait);
    const int error = errno;
    if (!keep && close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode) {
    const StreamWait wait = {.stop = mode.stop, .gauge = mode.repeated};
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
        if (!write_open_stream(target.descriptor, bytes, true, wait))
            failure = "Failed to write: " + target.path + ": " + failure_reason(errno);
    } else {
        // The end check_output opened, else one opened now and closed after.
        int fd = held_stream(target.path, mode.repeated);
        const bool held = fd >= 0;
        std::string not_opened;
        if (!held) fd = open_stream(target.path, not_opened);
        if (fd < 0)
            failure = "Failed to write: " + not_opened;
        else if (!write_open_stream(fd, bytes, held && mode.repeated, wait))
            failure = "Failed to write: " + target.path + ": " + failure_reason(errno);
    }
    if (failure.empty()) return true;
    // A repeated write that fails fails again a moment later: only whole
    // outputs' failures go to the log, which would otherwise grow all run.
    if (!mode.repeated) log_line(failure);
    if (why) *why = failure;
    return false;
}

// "r.json" numbered 3: "r.undelivered-3.json".
static std::string undelivered_name(const std::string& name, int number) {
    const size_t dot = name.rfind('.');
    const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + ".undelivered-" + std::to_string(number) + name.substr(split);
}

// Writes `bytes` whole, synced, to the first "<folder>/<name numbered>" that
// exists nowhere yet: made with O_EXCL, so no file is ever replaced. The
// path, or empty with errno set.
static std::string write_new_numbered_file(const std::string& folder, const std::string& name, mode_t mode,
                                           std::string_view bytes) {
    for (int number = 1; number <= 1000; ++number) {
        const std::string path = path_join(folder, undelivered_name(name, number));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {};
        // Only once it is known to be ours: a second signal removes what it names.
        const int slot = note_unfinished_file(path);
        bool ok = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
        int error = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok) unlink(path.c_str());
        forget_unfinished_file(slot);
        if (ok) return path;
        errno = error;
        return {};
    }
    errno = EEXIST;
    return {};
}

std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why) {
    // No more open than the file it stands in for.
    struct stat replaced;
    const mode_t mode = target.kind == OutputKind::file && stat(target.path.c_str(), &replaced) == 0 &&
                                S_ISREG(replaced.st_mode)
                            ? (replaced.st_mode & 0666)
                            : 0666;
    const std::string own_name = target.kind == OutputKind::stream ? stream_name : name_of(target.path);
    std::vector<std::string> folders;
    if (target.kind != OutputKind::stream) folders.push_back(folder_of(target.path));
    if (const std::string app_data = app_data_dir_utf8(); !app_data.empty()) folders.push_back(app_data);
    std::string failures;
    for (const std::string& folder : folders) {
        std::string kept = write_new_numbered_file(folder, own_name, mode, bytes);
        // A name that fits only without its number.
        if (kept.empty() && errno == ENAMETOOLONG) kept = write_new_numbered_file(folder, stream_name, mode, bytes);
        if (!kept.empty()) return kept;
        failures += (failures.empty() ? "" : "; ") + folder + ": " + std::strerror(errno);
    }
    if (why) *why = failures.empty() ? "no folder to keep it in" : failures;
    return {};
}

bool names_standard_output(const std::string& path) {
    const OutputTarget target = output_target(path);
    if (target.kind != OutputKind::stream) return false;
    struct stat out, named;
    if (fstat(STDOUT_FILENO, &out) != 0) return false;
    const int looked = target.descriptor >= 0 ? fstat(target.descriptor, &named) : stat(path.c_str(), &named);
    return looked == 0 && named.st_dev == out.st_dev && named.st_ino == out.st_ino;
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
