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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

#include "platform/stop_signals.h"
#include "platform/strings.h"

static std::atomic<int64_t> write_fault_after{-1};
static void (*file_stage_hook)(FileStage) = nullptr;

void set_file_stage_hook(void (*hook)(FileStage)) { file_stage_hook = hook; }

void file_stage_reached(FileStage stage) {
    if (file_stage_hook) file_stage_hook(stage);
}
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
    // On Linux a backslash is a character of a name like any other: the
    // folder dir\ holds dir\/r.json, and dir\r.json is another file beside it.
    if (out.back() != '/') out += '/';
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

// The temporaries that earlier versions of the program made: the file's
// name, ".tmp-" and six letters or digits ("Settings.txt.tmp-a1B2c3").
static bool is_earlier_temporary_name(std::string_view name, const std::string& output_name) {
    const std::string prefix = output_name + ".tmp-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return name.size() == 6 && name.find_first_not_of(name_letters) == std::string_view::npos;
}

// Removes the temporaries of `name` in `folder` that no live write holds:
// those of today's form, and with `earlier_form` those of the earlier one too.
static void sweep_temporaries_in(int folder, const std::string& output_name, bool earlier_form) {
    if (output_name.empty()) return;
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!is_temporary_name(name, output_name) && !(earlier_form && is_earlier_temporary_name(name, output_name)))
            continue;
        int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A live writer holds the lock on its temporary until it has renamed
        // it; one we can lock was left by a process that died before that.
        // The name must still be the file we locked: never remove another.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            unlinkat(folder, name, 0);
        close(fd);
    }
    closedir(dir);
}

// The same for a path, its folder opened as the system finds it.
static void sweep_temporaries(const std::string& path, bool earlier_form) {
    if (path.empty()) return;
    const int folder = open_folder(folder_of(path));
    if (folder < 0) return;
    sweep_temporaries_in(folder, file_name_of(path), earlier_form);
    close(folder);
}

void remove_stale_temporaries(const std::string& path) { sweep_temporaries(path, false); }

void remove_stale_temporaries_in(int folder, const std::string& name) { sweep_temporaries_in(folder, name, false); }

void remove_stale_own_temporaries(const std::string& path) {
    const std::string app_data = app_data_dir_path();
    const bool own_folder = !app_data.empty() && path.starts_with(app_data + "/");
    sweep_temporaries(path, own_folder);
}

int open_folder(const std::string& path) { return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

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

// True, with errno set, when a test has made making a file in `folder` fail.
static bool folder_is_faulted(int folder) {
    return any_open_fault && open_is_faulted(held_folder_path(folder));
}

// A new temporary in `folder` beside `name`, made with `mode` (less the
// umask), and locked for as long as it is open so that no other process
// takes it for a leftover. O_EXCL makes its name this write's alone. `slot`
// is its mark as unfinished, for the caller to forget once the name is gone.
int make_temporary_in(int folder, const std::string& output_name, mode_t mode, std::string& tmp, int& slot) {
    slot = -1;
    if (folder_is_faulted(folder)) return -1;
    bool with_output_name = true;
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = temporary_name(output_name, with_output_name);
        const int fd = make_unfinished_file_in(folder, tmp, O_RDWR, mode, slot);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            // A long output name: the short form fits where the name itself does.
            if (errno == ENAMETOOLONG && with_output_name) {
                with_output_name = false;
                continue;
            }
            return -1;
        }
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

int make_unfinished_file_in(int folder, const std::string& name, int access, mode_t mode, int& slot) {
    // A second stop signal between the making and the mark would leave the
    // file behind: the signals wait until it is marked.
    StopSignalsHeld held;
    const int fd = openat(folder, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    slot = -1;
    if (fd >= 0) {
        file_stage_reached(FileStage::made);
        slot = note_unfinished_file(folder, name);
    }
    return fd;
}

std::optional<KeptRights> rights_to_keep(int folder, const std::string& name) {
    // Not followed: a link's target may be anyone's. Another user's file
    // (planted in /tmp, say) would hand its mode to a file of root's: a
    // set-id bit, or write access for that user.
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return std::nullopt;
    return KeptRights{mode_t(st.st_mode & 0777), st.st_gid};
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

bool write_whole_file_in(int folder, const std::string& name, const void* data, uint64_t size) {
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
    std::string tmp;
    int slot = -1;
    // A new file's permissions are the umask's (and a default ACL's); one
    // that replaces a file of the user's own starts private and takes its.
    const std::optional<KeptRights> kept = rights_to_keep(folder, name);
    int fd = make_temporary_in(folder, name, kept ? 0600 : 0666, tmp, slot);
    if (fd < 0) return false;
    if (kept) {
        // The group first: changing it may clear bits that the mode then sets.
        if (fchown(fd, uid_t(-1), kept->group) != 0) {
            // A group the process may not give: the new file keeps its own.
        }
        fchmod(fd, kept->mode);
    }
    bool ok = write_all_to_file(fd, data, size) && fsync(fd) == 0;
    if (ok) file_stage_reached(FileStage::whole);
    if (ok && renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) ok = false;
    // The caller reports why the write failed: keep the failing call's errno
    // past the clean-up.
    const int error = errno;
    if (!ok) unlinkat(folder, tmp.c_str(), 0);
    forget_unfinished_file(slot);
    // Closing releases the lock, after the temporary's name is gone.
    close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        fsync(listing);
        close(listing);
    }
    return true;
}

bool write_whole_file(const std::string& path, const void* data, uint64_t size) {
    if (path.empty() || (size != 0 && !data)) return false;
    const int folder = open_folder(folder_of(path));
    if (folder < 0) return false;
    const bool ok = write_whole_file_in(folder, file_name_of(path), data, size);
    const int error = errno;
    close(folder);
    errno = error;
    return ok;
}

bool erase_file(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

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
