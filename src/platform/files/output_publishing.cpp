#include "platform/files/output_publishing.h"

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
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/files/app_data.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/stop_signals.h"
#include "platform/files/unfinished_file.h"
#include "platform/log.h"
#include "platform/process_descriptors.h"
#include "platform/strings.h"

// How long a write to a stream waits, once a stop signal has come, for a
// reader that takes nothing: the stop must not hang on a reader that stalled.
static constexpr int64_t stopping_patience_ns = 1'000'000'000;
// How often a write waiting on a stream's reader looks at the stop flag.
static constexpr int stop_check_ms = 100;

// Writes to a stream without ever sitting in a write its reader does not
// take, so the stop flag is always seen: waiting happens in poll. A
// descriptor the process was given may be shared, so its flags stay as they
// are and it is written a pipe's atomic size at a time, once poll says so.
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

// Opens a device or FIFO for writing in the folder the resolution held,
// never through a link put at its name since (but the kernel's own), and
// without waiting: a FIFO with no reader fails (ENXIO) rather than hold the
// run. -1 with `why` (the path and the system's reason) on failure.
static int open_stream(const OutputTarget& target, std::string& why) {
    const int folder = held_folder_fd(target);
    const int follow = target.through_kernel_link ? 0 : O_NOFOLLOW;
    Descriptor opened(openat(folder, target.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | follow));
    struct stat st;
    if (opened.is_open() && fstat(opened.fd, &st) == 0 &&
        (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)))
        return opened.release();
    // Only what output_target calls a stream, checked on the open file: a
    // regular file put there since would be written over in place.
    if (opened.is_open()) {
        why = target.path + ": a regular file now stands where the resolution found a FIFO or device (put in its "
                            "place since), and it is not written over";
        errno = EEXIST;
        return -1;
    }
    const int error = errno;
    struct stat named;
    const bool fifo = fstatat(folder, target.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISFIFO(named.st_mode);
    why = target.path + ": " + std::strerror(error) + (error == ENXIO && fifo ? " (the FIFO has no reader)" : "");
    errno = error;
    return -1;
}

// Whether the folder's sticky bit keeps this process from replacing `name`
// in `folder`: in such a folder (as /tmp is) only the file's owner, the
// folder's owner or a process with CAP_FOWNER may remove or rename over a
// file. Making the temporary beside it succeeds all the same; the rename at
// the end would not.
static bool sticky_folder_forbids_replacing(int in, const std::string& name) {
    struct stat file, folder;
    if (fstatat(in, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || fstat(in, &folder) != 0) return false;
    if (!(folder.st_mode & S_ISVTX)) return false;
    const uid_t self = geteuid();
    if (file.st_uid == self || folder.st_uid == self) return false;
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] = {};
    // Capabilities unknown: the rename decides, as it did before this check.
    if (syscall(SYS_capget, &header, capabilities) != 0) return false;
    return (capabilities[0].effective & (1u << CAP_FOWNER)) == 0;
}

// The folders an output still needs below the one its resolution held,
// entered one by one without following a link and held while it is
// written in. Those it makes are marked for a second stop signal; unless
// `keep` is called once the file is written, they are removed again, last
// made first, when this goes.
struct OutputFolders {
    const OutputTarget& target;
    std::vector<Descriptor> held;  // outermost first
    struct Made {
        int parent;  // the folder it was made in: the target's, or one of `held`
        std::string name;
        int mark;
    };
    std::vector<Made> made;
    // Why a folder could not be made or entered: the folder at fault (the
    // one that refused to have it made, or the one not entered) and the reason.
    std::string problem;

    explicit OutputFolders(const OutputTarget& output) : target(output) {}
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;
    ~OutputFolders() {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            unlinkat(folder->parent, folder->name.c_str(), AT_REMOVEDIR);
            forget_made_folder(folder->mark);
        }
    }
    // The deepest folder reached: where the file is written.
    int innermost() const { return held.empty() ? held_folder_fd(target) : held.back().fd; }
    // The file is written: the folders made for it stay.
    void keep() {
        for (const Made& folder : made) forget_made_folder(folder.mark);
        made.clear();
    }

    // Enters each folder, making those missing (`make`) or failing (ENOENT).
    // The resolution found each missing, so one standing there now was made
    // during the run: in a shared sticky folder (/tmp) only the user's own or
    // the folder owner's is entered, as for a link there. False with
    // `problem` set (and errno, but for a folder refused so).
    bool enter(bool make) {
        for (size_t depth = 0; depth < target.folders_to_make.size(); ++depth) {
            const std::string& name = target.folders_to_make[depth];
            const int parent = innermost();
            StopSignalsHeld signals_wait;  // a folder made is marked before a second signal looks
            const bool made_now = make && mkdirat(parent, name.c_str(), 0755) == 0;
            if (made_now) {
                made.push_back({parent, name, note_made_folder(parent, name)});
                file_stage_reached(FileStage::folder_made);
            } else if (make && errno != EEXIST) {
                return failed(folder_of(folder_to_make_words(depth)), errno);  // the folder that refused it
            }
            held.emplace_back(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!held.back().is_open())
                return failed(folder_to_make_words(depth), errno == ELOOP ? ENOTDIR : errno);  // ELOOP: a link stands there
            struct stat st;
            if (!made_now && fstat(held.back().fd, &st) == 0) {
                const std::string words = folder_to_make_words(depth);
                const std::string planted = planted_problem(parent, folder_of(words), st, "folder", "entered");
                if (!planted.empty()) {
                    problem = words + ": " + planted;
                    return false;
                }
            }
        }
        return true;
    }

    bool failed(const std::string& at, int error) {
        problem = at + ": " + std::strerror(error);
        errno = error;
        return false;
    }

    // The words of the `depth`-th folder to make (0: the outermost).
    std::string folder_to_make_words(size_t depth) const {
        std::string words = target.path;
        for (size_t up = target.folders_to_make.size() - depth; up > 0; --up) words = folder_of(words);
        return words;
    }
};

// Why no file can be made at `target` (the path and the reason), found by
// doing it: only making the folders and the temporary tells what the system
// will refuse. Then what the rename will need: a name the folder takes, and
// leave to replace a file there. Empty when the file can be made.
static std::string file_creation_problem(const OutputTarget& target) {
    if (std::string moved = kernel_file_problem(target); !moved.empty()) return moved;
    OutputFolders folders(target);
    if (!folders.enter(true)) return folders.problem;
    const int folder = folders.innermost();
    if (!make_temporary_in(folder, target.name, 0600).made()) return target.path + ": " + std::strerror(errno);
    // The temporary may take its short form where the name itself is too long.
    const long longest = fpathconf(folder, _PC_NAME_MAX);
    if (longest > 0 && target.name.size() > size_t(longest)) return target.path + ": " + std::strerror(ENAMETOOLONG);
    if (sticky_folder_forbids_replacing(folder, target.name))
        return target.path + ": " + std::strerror(EPERM) +
               " (a file of another owner in a folder with the sticky bit, which only its owner may replace)";
    return {};
}

// Opens a FIFO or device for writing, as publishing will (a FIFO without
// waiting for a reader: none is a failure), and keeps it open in the
// target; true for anything else.
static bool hold_stream(const OutputTarget& target, std::string& why) {
    std::lock_guard lock(target.held->lock);
    struct stat st;
    const int follow = target.through_kernel_link ? 0 : AT_SYMLINK_NOFOLLOW;
    if (fstatat(held_folder_fd(target), target.name.c_str(), &st, follow) != 0 || target.held->end.is_open() ||
        !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        return true;
    const int fd = open_stream(target, why);
    if (fd < 0) return false;
    target.held->end = Descriptor(fd);
    return true;
}

// The open end check_output kept, taken out of the target unless `keep`;
// -1 when there is none.
static int held_stream(const OutputTarget& target, bool keep) {
    std::lock_guard lock(target.held->lock);
    return keep ? target.held->end.fd : target.held->end.release();
}

// Why an own descriptor cannot be written: one the process was started
// without holds /dev/null (or a file it opened itself) now, never the
// caller's. Empty when it is open for writing.
static std::string own_descriptor_problem(const OutputTarget& target) {
    const int flags = descriptor_was_closed_at_start(target.descriptor) ? -1 : fcntl(target.descriptor, F_GETFL);
    const std::string which = target.named + ": descriptor " + std::to_string(target.descriptor);
    if (flags < 0) return which + " is not open";
    if ((flags & O_ACCMODE) == O_RDONLY) return which + " is open only for reading";
    return {};
}

OutputCheck check_output(const OutputTarget& target, std::string& why) {
    switch (target.kind) {
    case OutputKind::none: return OutputCheck::ok;
    case OutputKind::refused: why = target.problem; return OutputCheck::refused;
    case OutputKind::unreachable: why = target.problem; return OutputCheck::unwritable;
    case OutputKind::own_descriptor: why = own_descriptor_problem(target); break;
    case OutputKind::stream: return hold_stream(target, why) ? OutputCheck::ok : OutputCheck::unwritable;
    case OutputKind::file: why = file_creation_problem(target); break;
    }
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

// The stage of the start check an output is judged in: what it refused,
// then what its resolution found unreachable, then what only trying tells.
static int check_stage(const OutputTarget& target) {
    return target.kind == OutputKind::refused ? 0 : target.kind == OutputKind::unreachable ? 1 : 2;
}

OutputsChecked check_outputs(const std::vector<const OutputTarget*>& targets) {
    for (int stage = 0; stage < 3; ++stage)
        for (const OutputTarget* target : targets) {
            std::string why;
            if (check_stage(*target) != stage) continue;
            if (const OutputCheck check = check_output(*target, why); check != OutputCheck::ok) return {target, check, why};
        }
    return {};
}

// Writes to an open stream and, unless `keep`, closes it: a failed close
// fails a write that had succeeded.
static bool write_open_stream(int fd, std::string_view bytes, bool keep, const PublishMode& mode) {
    Descriptor owned(keep ? -1 : fd);
    return write_through(fd, bytes, mode) && owned.close();
}

bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode) {
    std::string failure;
    if (target.kind == OutputKind::none) {
        return true;  // nothing was asked for
    } else if (target.kind == OutputKind::refused) {
        failure = "Not writing " + target.named + ": it " + target.problem;
    } else if (target.kind == OutputKind::unreachable) {
        failure = "Failed to write: " + target.problem;
    } else if (target.kind == OutputKind::file) {
        // Written in the folder the resolution held, through the folders
        // made below it; a write that fails leaves none of those.
        OutputFolders folders(target);
        bool rights_not_kept = false;
        if (std::string moved = kernel_file_problem(target); !moved.empty())
            failure = "Failed to write: " + moved;
        else if (!folders.enter(mode.make_folders))
            failure = "Failed to create directories for: " + target.path + ": " + folders.problem;
        else if (!write_whole_file_in(folders.innermost(), target.name, bytes, &rights_not_kept))
            failure = rights_not_kept ? "Failed to write file: preserving permissions for \"" + target.path +
                                            "\": " + std::strerror(errno)
                                      : "Failed to write file: " + target.path + ": " + std::strerror(errno);
        else
            folders.keep();
    } else if (target.kind == OutputKind::own_descriptor) {
        // The process's own descriptor stays open: the run may write to it again.
        if (!write_open_stream(target.descriptor, bytes, true, mode))
            failure = "Failed to write: " + target.named + ": " + failure_reason(errno);
    } else {
        // The end check_output opened, else one opened now and closed after.
        int fd = held_stream(target, mode.repeated);
        const bool held = fd >= 0;
        std::string not_opened;
        if (!held) fd = open_stream(target, not_opened);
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

// Words that lead to `folder`, held since the resolution found it at
// `words`: those words, unless the folder was moved during the run (its
// path may now lead through another user's link to anything); then where
// the system says it is now, and that it moved.
struct FolderNow {
    std::string words;
    std::string moved;  // the note that says so, or empty
};
static FolderNow folder_now(int folder, const std::string& words) {
    const std::string now = held_folder_path(folder);
    std::error_code error;
    std::string given = std::filesystem::absolute(words, error).lexically_normal().string();
    if (given.size() > 1 && given.ends_with('/')) given.pop_back();  // "." ends so
    if (now.empty() || error || now == given) return {words, ""};
    return {now, " (its folder was at \"" + given + "\" when the run started, and was moved during the run)"};
}

// Writes `bytes` whole, synced, to the first "<folder>/<name numbered>" that
// exists nowhere yet: made with O_EXCL, so no file is ever replaced. The
// line `named` makes of the path is armed as a stop notice (its slot in
// `notice`) the moment the copy is whole. The path, or empty with errno set.
static std::string write_new_numbered_file(int in, const FolderNow& folder, const std::string& name,
                                           const std::optional<KeptRights>& rights, std::string_view bytes,
                                           const KeptCopyLine& named, int& notice) {
    for (int number = 1; number <= 1000; ++number) {
        const std::string numbered = undelivered_name(name, number);
        UnfinishedFile copy = make_unfinished_file_in(in, numbered, O_WRONLY, rights ? 0600 : 0666);
        if (!copy.made() && errno == EEXIST) continue;
        if (!copy.made()) return {};
        // Never executable: it is a copy of a report.
        if (rights && !give_rights(copy.file.fd, *rights, 0666)) return {};
        const std::string path = path_join(folder.words, numbered);
        const std::string line = named ? named(path + folder.moved) : std::string();
        if (!write_all_to_file(copy.file.fd, bytes.data(), bytes.size())) return {};
        // Once synced the copy is whole, and a second signal must find it
        // unmarked and its line armed: the signals wait from the sync on.
        StopSignalsHeld signals_wait;
        if (fsync(copy.file.fd) != 0 || !copy.file.close()) return {};
        if (!line.empty()) notice = arm_stop_notice(line);
        file_stage_reached(FileStage::whole);
        copy.keep();
        return path;
    }
    errno = EEXIST;
    return {};
}

std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why, const KeptCopyLine& named) {
    // Beside the output only where its folder is there, in the folder its
    // resolution held: a folder made for it went again when the write failed.
    OutputFolders beside(target);
    const bool beside_output = target.kind == OutputKind::file && target.folder && beside.enter(false);
    const int output_folder = beside_output ? beside.innermost() : -1;
    // The rights of the file it stands in for, where that is the user's own
    // (private when they cannot be read); else as a new file is made.
    std::optional<KeptRights> rights;
    if (output_folder >= 0 && !rights_to_keep(output_folder, target.name, rights))
        rights = KeptRights{0600, getegid(), {}};
    const std::string own_name = written_in_place(target) ? stream_name : file_name_of(target.path);
    struct Folder {
        int fd;
        FolderNow at;
    };
    std::vector<Folder> folders;
    if (output_folder >= 0) folders.push_back({output_folder, folder_now(output_folder, folder_of(target.path))});
    // The application-data folder, as it was checked and held.
    std::string app_data_problem;
    const std::shared_ptr<const Descriptor> app_data = app_data_folder(&app_data_problem);
    if (app_data) folders.push_back({app_data->fd, {app_data_dir_path(), ""}});
    std::string failures, kept;
    const auto failed = [&](const std::string& reason) { failures += (failures.empty() ? "" : "; ") + reason; };
    for (const Folder& folder : folders) {
        int notice = -1;
        kept = write_new_numbered_file(folder.fd, folder.at, own_name, rights, bytes, named, notice);
        // A name that fits only without its number.
        if (kept.empty() && errno == ENAMETOOLONG)
            kept = write_new_numbered_file(folder.fd, folder.at, stream_name, rights, bytes, named, notice);
        if (kept.empty()) {
            failed(folder.at.words + ": " + std::strerror(errno));
            continue;
        }
        log_line("Kept the output that could not be delivered to " + target.path + " in " + kept + folder.at.moved);
        if (notice >= 0)
            say_stop_notice(notice);
        else if (named)
            std::fputs(named(kept + folder.at.moved).c_str(), stderr);  // a line too long for a notice's slot
        break;
    }
    if (kept.empty() && !app_data_problem.empty()) failed(app_data_problem);
    if (kept.empty() && why) *why = failures.empty() ? "no folder to keep it in" : failures;
    return kept;
}

Delivery deliver_output(const OutputTarget& target, std::string_view bytes, const UndeliveredLines& lines,
                        PublishMode mode) {
    Delivery delivery;
    delivery.published = publish_output(target, bytes, &delivery.why, mode);
    if (delivery.published) return delivery;
    if (lines.failed) std::fputs(lines.failed(delivery.why).c_str(), stderr);
    if (!lines.keep_copy) return delivery;
    KeptCopyLine named;
    if (lines.kept) named = [&](const std::string& kept) { return lines.kept(delivery.why, kept); };
    delivery.kept = keep_undelivered_output(target, bytes, lines.stream_name, &delivery.not_kept, named);
    if (delivery.kept.empty() && lines.not_kept)
        std::fputs(lines.not_kept(delivery.why, delivery.not_kept).c_str(), stderr);
    return delivery;
}
