#include "platform/output_publishing.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/process_descriptors.h"
#include "platform/stop_signals.h"
#include "platform/strings.h"

// How long a write to a stream waits, once a stop signal has come, for a
// reader that takes nothing: the stop must not hang on a reader that stalled.
static constexpr int64_t stopping_patience_ns = 1'000'000'000;
// How often a write waiting on a stream's reader looks at the stop flag.
static constexpr int stop_check_ms = 100;

// Writes to a stream without ever sitting in a write the reader does not
// take: a descriptor of our own is non-blocking, and one the process was
// given (which others may share, so its flags stay as they are) is written
// only what poll says fits, a pipe's atomic size at a time. Waiting happens
// in poll, which a signal interrupts and which wakes often enough to see the
// stop flag. What the write does while its reader takes nothing is the
// mode's: a gauge line skipped, a stop given up on after stopping_patience_ns.
static bool write_stream(int fd, const char* data, uint64_t size, const PublishMode& mode) {
    const int flags = fcntl(fd, F_GETFL);
    const bool nonblocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
    const uint64_t most = nonblocking ? largest_single_write : PIPE_BUF;
    uint64_t done = 0;
    int64_t waiting_since = 0;  // once stopping: the stop, or the reader's last take after it
    bool ready = nonblocking;
    while (done < size) {
        if (!ready) {
            pollfd writable = {fd, POLLOUT, 0};
            const int polled = poll(&writable, 1, mode.repeated && done == 0 ? 0 : stop_check_ms);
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
        if (mode.repeated && done == 0) return true;  // the reader misses this line
        if (mode.stop && *mode.stop) {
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

// Writes all of `bytes` through a descriptor: a regular file (behind a
// redirection) as any file is written, anything else as a stream.
static bool write_through(int fd, std::string_view bytes, const PublishMode& mode) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return write_all_to_file(fd, bytes.data(), bytes.size());
    return write_stream(fd, bytes.data(), bytes.size(), mode);
}

// Why a write failed, in words: the system's reason, or that a stalled
// reader was given up on.
static std::string failure_reason(int error) {
    if (error == reader_stalled_errno)
        return "its reader took nothing for a second after the stop signal";
    return std::strerror(error);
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

// The folders above `path` that do not exist yet, deepest first: what
// writing it would make.
static std::vector<std::string> missing_parent_folders(const std::string& path) {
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

// The folders one publication (or its check) made, each marked for a second
// stop signal, which removes those still empty, until they are forgotten.
struct MadeFolders {
    std::vector<std::string> paths;  // outermost first
    std::vector<int> marks;
};

// Makes the folder of `path` with every folder above it that is missing,
// outermost first. Each is marked with the stop signals held from its making
// on, so that a second signal finds it. False with errno set when the folder
// cannot be had; what was made stays in `made`.
static bool make_folders_for(const std::string& path, MadeFolders& made) {
    const std::vector<std::string> missing = missing_parent_folders(path);
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        StopSignalsHeld held;
        if (mkdir(folder->c_str(), 0755) != 0) {
            if (errno == EEXIST && directory_exists(*folder)) continue;  // another process made it meanwhile
            if (errno == EEXIST) errno = ENOTDIR;
            return false;
        }
        made.paths.push_back(*folder);
        made.marks.push_back(note_made_folder(*folder));
        file_stage_reached(FileStage::folder_made);
    }
    if (directory_exists(folder_of(path))) return true;
    errno = ENOTDIR;  // a file, or a link to nothing, stands on the way
    return false;
}

// A write that failed leaves none of the folders it made: those still empty
// go, deepest first.
static void remove_made_folders(MadeFolders& made) {
    for (size_t i = made.paths.size(); i-- > 0;) {
        rmdir(made.paths[i].c_str());
        forget_made_folder(made.marks[i]);
    }
    made = {};
}

// The folders hold what was published: they are the user's now.
static void keep_made_folders(MadeFolders& made) {
    for (const int mark : made.marks) forget_made_folder(mark);
    made = {};
}

// Whether write_whole_file can make its temporary beside `path`: made and
// removed again. False with errno set when it cannot.
static bool can_make_temporary(const std::string& path) {
    std::string temporary;
    int slot = -1;
    const int fd = make_temporary_beside(path, 0600, temporary, slot);
    if (fd < 0) return false;
    unlink(temporary.c_str());
    forget_unfinished_file(slot);
    close(fd);
    return true;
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
    MadeFolders made;
    const std::string folder = folder_of(path);
    if (!make_folders_for(path, made)) {
        const int error = errno;
        remove_made_folders(made);
        return folder + ": " + std::strerror(error);
    }
    std::string problem;
    if (!can_make_temporary(path)) {
        problem = path + ": " + std::strerror(errno);
    } else {
        // The temporary may take its short form where the name itself is too long.
        const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && file_name_of(path).size() > size_t(longest))
            problem = path + ": " + std::strerror(ENAMETOOLONG);
        else if (sticky_folder_forbids_replacing(path))
            problem = path + ": " + std::strerror(EPERM) +
                      " (a file of another owner in a folder with the sticky bit, which only its owner may replace)";
    }
    remove_made_folders(made);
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

OutputCheck check_output(const OutputTarget& target, std::string& why) {
    if (target.kind == OutputKind::refused) {
        why = target.problem;
        return OutputCheck::refused;
    }
    if (target.kind == OutputKind::unreachable) {
        why = target.problem;
        return OutputCheck::unwritable;
    }
    if (target.descriptor >= 0) {
        // One the process was started without holds /dev/null (or a file it
        // opened itself) now: never the caller's.
        const int flags = descriptor_was_closed_at_start(target.descriptor) ? -1 : fcntl(target.descriptor, F_GETFL);
        if (flags < 0) {
            why = target.named + ": descriptor " + std::to_string(target.descriptor) + " is not open";
            return OutputCheck::unwritable;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            why = target.named + ": descriptor " + std::to_string(target.descriptor) + " is open only for reading";
            return OutputCheck::unwritable;
        }
        return OutputCheck::ok;
    }
    if (target.kind == OutputKind::stream) return hold_stream(target.path, why) ? OutputCheck::ok : OutputCheck::unwritable;
    why = file_creation_problem(target.path);
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

// Writes to an open stream and, unless `keep`, closes it.
static bool write_open_stream(int fd, std::string_view bytes, bool keep, const PublishMode& mode) {
    const bool written = write_through(fd, bytes, mode);
    const int error = errno;
    if (!keep && close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode) {
    std::string failure;
    if (target.kind == OutputKind::refused) {
        failure = "Not writing " + target.named + ": it " + target.problem;
    } else if (target.kind == OutputKind::unreachable) {
        failure = "Failed to write: " + target.problem;
    } else if (target.kind == OutputKind::file) {
        // A write that fails leaves none of the folders it made.
        MadeFolders made;
        if (mode.make_folders && !make_folders_for(target.path, made))
            failure = "Failed to create directories for: " + target.path + ": " + std::strerror(errno);
        else if (!write_whole_file(target.path, bytes))
            failure = "Failed to write file: " + target.path + ": " + std::strerror(errno);
        if (failure.empty())
            keep_made_folders(made);
        else
            remove_made_folders(made);
    } else if (target.descriptor >= 0) {
        // The process's own descriptor stays open: the run may write to it again.
        if (!write_open_stream(target.descriptor, bytes, true, mode))
            failure = "Failed to write: " + target.named + ": " + failure_reason(errno);
    } else {
        // The end check_output opened, else one opened now and closed after.
        int fd = held_stream(target.path, mode.repeated);
        const bool held = fd >= 0;
        std::string not_opened;
        if (!held) fd = open_stream(target.path, not_opened);
        if (fd < 0)
            failure = "Failed to write: " + not_opened;
        else if (!write_open_stream(fd, bytes, held && mode.repeated, mode))
            failure = "Failed to write: " + target.named + ": " + failure_reason(errno);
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
    const auto [stem, extension] = stem_and_extension(name);
    return std::string(stem) + ".undelivered-" + std::to_string(number) + std::string(extension);
}

// Writes `bytes` whole, synced, to the first "<folder>/<name numbered>" that
// exists nowhere yet: made with O_EXCL, so no file is ever replaced. The
// line `named` makes of the path is armed as a stop notice (its slot in
// `notice`) the moment the copy is whole. The path, or empty with errno set.
static std::string write_new_numbered_file(const std::string& folder, const std::string& name, mode_t mode,
                                           std::string_view bytes, const KeptCopyLine& named, int& notice) {
    for (int number = 1; number <= 1000; ++number) {
        const std::string path = path_join(folder, undelivered_name(name, number));
        int slot = -1;
        const int fd = make_unfinished_file(path, O_WRONLY, mode, slot);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {};
        const std::string line = named ? named(path) : std::string();
        bool ok = write_all_to_file(fd, bytes.data(), bytes.size());
        int error = errno;
        {
            // Once synced the copy is whole, and a second signal must find
            // it unmarked and its line armed: the signals wait from the sync
            // to the unmarking.
            StopSignalsHeld held;
            if (ok && fsync(fd) != 0) {
                ok = false;
                error = errno;
            }
            if (close(fd) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (ok) {
                if (!line.empty()) notice = arm_stop_notice(line);
                file_stage_reached(FileStage::whole);
            } else {
                unlink(path.c_str());
            }
            forget_unfinished_file(slot);
        }
        if (ok) return path;
        errno = error;
        return {};
    }
    errno = EEXIST;
    return {};
}

std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why, const KeptCopyLine& named) {
    // No more open than the file it stands in for.
    struct stat replaced;
    const mode_t mode = target.kind == OutputKind::file && stat(target.path.c_str(), &replaced) == 0 &&
                                S_ISREG(replaced.st_mode)
                            ? (replaced.st_mode & 0666)
                            : 0666;
    const std::string own_name = target.kind == OutputKind::stream ? stream_name : file_name_of(target.path);
    std::vector<std::string> folders;
    // Beside the output only where its folder is there: a folder made for
    // it went again when the write failed.
    if (target.kind != OutputKind::stream && directory_exists(folder_of(target.path)))
        folders.push_back(folder_of(target.path));
    if (const std::string app_data = app_data_dir_utf8(); !app_data.empty()) folders.push_back(app_data);
    std::string failures;
    for (const std::string& folder : folders) {
        int notice = -1;
        std::string kept = write_new_numbered_file(folder, own_name, mode, bytes, named, notice);
        // A name that fits only without its number.
        if (kept.empty() && errno == ENAMETOOLONG)
            kept = write_new_numbered_file(folder, stream_name, mode, bytes, named, notice);
        if (kept.empty()) {
            failures += (failures.empty() ? "" : "; ") + folder + ": " + std::strerror(errno);
            continue;
        }
        log_line("Kept the output that could not be delivered to " + target.path + " in " + kept);
        if (notice >= 0)
            say_stop_notice(notice);
        else if (named)
            std::fputs(named(kept).c_str(), stderr);  // a line too long for a notice's slot
        return kept;
    }
    if (why) *why = failures.empty() ? "no folder to keep it in" : failures;
    return {};
}
