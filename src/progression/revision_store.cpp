#include "progression/revision_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/clock.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/log.h"

namespace {

constexpr uint64_t max_revision = std::numeric_limits<uint64_t>::max();
// A revision is written under "<file name>.revtmp-XXXXXX" first: a name that
// is no revision of anything, and that the next write of the name recognises
// as left behind by a killed writer.
constexpr std::string_view temp_marker = ".revtmp-";
// Held with flock while a process writes or prunes revisions in the folder.
constexpr const char* lock_file_name = ".revisions.lock";

std::string logical_path(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : path_join(folder, name);
}

// Why the last system call failed, for the log.
std::string reason() { return std::string(": ") + std::strerror(errno); }

// Where a revision stands in age. The highest number can never be exceeded,
// so a file carrying it (never one this store wrote: the clock is far below)
// would otherwise block every later save and never be pruned; it ranks as
// the oldest instead.
uint64_t revision_rank(uint64_t n) { return n == max_revision ? 0 : n + 1; }
bool older(const RevisionEntry& a, const RevisionEntry& b) { return revision_rank(a.number) < revision_rank(b.number); }

void sync_folder(const std::string& folder) {
    int fd = open(reachable_path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Blocks until this process holds the folder's lock; -1 with errno set when
// the lock file cannot be opened or locked. Closing the descriptor releases it.
int lock_folder(const std::string& folder) {
    int fd = open(reachable_path(path_join(folder, lock_file_name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

// Under the folder's lock no writer has a temporary of `file` open: any
// listed was left by a killed process.
void erase_stray_temporaries(const std::vector<DirEntry>& listed, const std::string& file) {
    const std::string prefix = file + std::string(temp_marker);
    for (const DirEntry& e : listed) {
        if (e.name.starts_with(prefix)) erase_file(e.path);
    }
}

// What reading one revision file found. A file too large to be a save was
// looked at (its size) and is as good as damaged; one that could not be read
// at all may be the player's newest save.
enum class RevisionFile { intact, damaged, unreadable };

// The payload of a revision file, refusing one too large to be a save before
// reading any of it. A failed read is logged with its reason, which `why`
// (when given) receives as "<path>: <reason>".
RevisionFile read_revision_file(const std::string& path, std::string& payload, std::string* why = nullptr) {
    payload.clear();
    std::string bytes;
    if (!read_whole_file(path, bytes, max_revision_file_bytes)) {
        if (errno == EFBIG) {
            log_line("Revision file too large, passed over: " + path);
            return RevisionFile::damaged;
        }
        const std::string failure = path + ": " + read_failure_reason(path, errno);
        log_line("Failed to read revision: " + failure);
        if (why) *why = failure;
        return RevisionFile::unreadable;
    }
    return checksummed_payload(bytes, payload) ? RevisionFile::intact : RevisionFile::damaged;
}

// Whether pruning may erase a revision: only one that was read and is either
// damaged or not claimed by the keep test.
bool may_prune(const RevisionEntry& e, const RevisionKeepTest& keep) {
    std::string payload;
    switch (read_revision_file(e.path, payload)) {
    case RevisionFile::unreadable: return false;
    case RevisionFile::damaged: return true;
    case RevisionFile::intact: return !(keep && keep(payload));
    }
    return false;
}

// Writes the finished revision bytes to a new temporary beside `path`,
// flushed to disk. False with errno set (the temporary gone) on failure.
bool write_temporary(std::string_view file_bytes, const std::string& path, std::string& temp) {
    temp = path + std::string(temp_marker) + "XXXXXX";
    // Made where the system reaches it; named by the path given, with the
    // letters mkstemp chose.
    std::string reached = reachable_path(temp);
    if (reached.empty()) {
        errno = EACCES;  // in an application-data folder that is not used
        return false;
    }
    int fd = mkstemp(reached.data());
    if (fd < 0) return false;
    temp.replace(temp.size() - 6, 6, reached.substr(reached.size() - 6));
    fchmod(fd, 0644);
    bool ok = write_all_to_file(fd, file_bytes.data(), file_bytes.size()) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(reachable_path(temp).c_str());
        errno = error;
    }
    return ok;
}

// Gives the finished temporary the name of revision n, raising n while the
// name is taken. Never replaces a file.
enum class Publish { done, no_free_name, failed };
Publish publish_revision(const std::string& temp, const std::string& path, uint64_t& n) {
    for (;;) {
        const std::string from = reachable_path(temp), to = reachable_path(make_revision_path(path, n));
        int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: link() never
            // replaces either.
            rc = link(from.c_str(), to.c_str());
            if (rc == 0) unlink(from.c_str());
        }
        if (rc == 0) return Publish::done;
        if (errno != EEXIST) return Publish::failed;
        if (n == max_revision) return Publish::no_free_name;
        ++n;
    }
}

// Erases what is older than the 10 newest of one folder's revisions of a
// name, sparing what may_prune spares.
void erase_oldest(std::vector<RevisionEntry>& found, const RevisionKeepTest& keep) {
    if (found.size() <= revisions_kept) return;
    std::sort(found.begin(), found.end(), older);
    for (size_t i = 0; i + revisions_kept < found.size(); ++i) {
        if (!may_prune(found[i], keep)) continue;
        if (!erase_file(found[i].path)) log_line("Failed to remove old revision: " + found[i].path + reason());
    }
}

// A write that ran out of space may take the room of the oldest revision
// that pruning could erase, when at least two are kept: never the newest
// intact one, which may be all that is left of the player's game. True when
// one was erased.
bool erase_oldest_for_room(std::vector<RevisionEntry>& present, const RevisionKeepTest& keep) {
    if (present.size() < 2) return false;
    std::sort(present.begin(), present.end(), older);
    size_t newest_intact = present.size() - 1;
    std::string payload;
    for (size_t i = present.size(); i-- > 0;) {
        if (read_revision_file(present[i].path, payload) == RevisionFile::intact) {
            newest_intact = i;
            break;
        }
    }
    size_t oldest = 0;
    while (oldest < present.size() && (oldest == newest_intact || !may_prune(present[oldest], keep))) ++oldest;
    if (oldest == present.size()) return false;
    if (!erase_file(present[oldest].path)) {
        log_line("Failed to remove old revision: " + present[oldest].path + reason());
        return false;
    }
    log_line("Removed the oldest revision to make room: " + present[oldest].path);
    present.erase(present.begin() + ptrdiff_t(oldest));
    return true;
}

// The revisions of `file` among a folder's files (the bare name as 0).
std::vector<RevisionEntry> revisions_among(std::vector<DirEntry>& listed, const std::string& file) {
    std::vector<RevisionEntry> found;
    for (DirEntry& e : listed) {
        uint64_t n = 0;
        if (parse_revision_number(n, e.name, file)) found.push_back({n, 0, std::move(e.path)});
    }
    return found;
}

// One folder's part of write_revision, under that folder's lock. `n` comes in
// as the lowest number allowed and leaves as the number written.
bool write_revision_in_folder(std::string_view file_bytes, const std::string& path, uint64_t& n,
                              const RevisionKeepTest& keep) {
    const std::string folder = folder_of(path);
    const std::string file = file_name_of(path);
    int lock = lock_folder(folder);
    if (lock < 0) {
        log_line("Failed to take the revision lock: " + path_join(folder, lock_file_name) + reason());
        return false;
    }
    // Another process may have written since the caller looked, so the number
    // is raised above what is here now. A folder that cannot be listed gives
    // no safe number: the new revision could land below a kept one and stay
    // hidden behind it.
    std::vector<DirEntry> listed;
    if (!list_directory(folder, listed)) {
        log_line("Failed to list the revision folder: " + folder + reason());
        close(lock);
        return false;
    }
    erase_stray_temporaries(listed, file);
    std::vector<RevisionEntry> present = revisions_among(listed, file);
    for (const RevisionEntry& e : present) {
        if (e.number == max_revision) {
            log_line("Passed over a revision at the highest number: " + e.path);
        } else {
            n = std::max(n, e.number + 1);
        }
    }
    std::string temp;
    bool written = write_temporary(file_bytes, path, temp);
    if (!written && (errno == ENOSPC || errno == EDQUOT) && erase_oldest_for_room(present, keep)) {
        written = write_temporary(file_bytes, path, temp);
    }
    Publish published = Publish::failed;
    if (written) {
        published = publish_revision(temp, path, n);
        if (published != Publish::done) {
            const int error = errno;
            unlink(reachable_path(temp).c_str());
            errno = error;
        }
    }
    if (published != Publish::done) {
        if (published == Publish::no_free_name) {
            log_line("Failed to find a free revision filename for: " + path + " (taken: " +
                     make_revision_path(path, max_revision) + ")");
        } else {
            log_line("Failed to write file: " + make_revision_path(path, n) + reason());
        }
        close(lock);
        return false;
    }
    sync_folder(folder);
    present.push_back({n, 0, make_revision_path(path, n)});
    erase_oldest(present, keep);
    close(lock);
    return true;
}

}  // namespace

bool ensure_parent_directory(const std::string& path) {
    // A bare name's folder (".") and the root ("/") are there already.
    const std::string folder = folder_of(path);
    return folder == "." || folder == "/" || ensure_directory(folder);
}

bool write_file_creating_dirs(std::string_view data, const std::string& path) {
    return write_file_creating_dirs(data, path, nullptr);
}

bool write_file_creating_dirs(std::string_view data, const std::string& path, std::string* why) {
    std::string failure;
    if (!ensure_parent_directory(path)) {
        failure = "Failed to create directories for: " + path + reason();
    } else if (!write_whole_file(path, data)) {
        failure = "Failed to write file: " + path + reason();
    } else {
        return true;
    }
    log_line(failure);
    if (why) *why = failure;
    return false;
}

std::string make_revision_path(const std::string& path, uint64_t number) {
    const std::string name = file_name_of(path);
    auto [stem, extension] = stem_and_extension(name);
    std::string out = path.substr(0, path.size() - name.size());
    out.append(stem);
    out += "-T";
    out += std::to_string(number);
    out.append(extension);
    return out;
}

bool parse_revision_number(uint64_t& out, std::string_view candidate, std::string_view base) {
    out = 0;
    if (candidate == base) return true;
    auto [candidate_stem, candidate_extension] = stem_and_extension(candidate);
    auto [base_stem, base_extension] = stem_and_extension(base);
    if (candidate_extension != base_extension) return false;
    size_t prefix = base_stem.size() + 2;
    if (candidate_stem.size() <= prefix || !candidate_stem.starts_with(base_stem) ||
        candidate_stem.substr(base_stem.size(), 2) != "-T") {
        return false;
    }
    uint64_t value = 0;
    for (char c : candidate_stem.substr(prefix)) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = uint64_t(c - '0');
        if (value > (max_revision - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

uint32_t crc32(const void* bytes, uint64_t length) {
    return uint32_t(::crc32_z(0, static_cast<const Bytef*>(bytes), size_t(length)));
}

std::string make_checksummed_bytes(std::string_view payload) {
    uint32_t crc = crc32(payload.data(), payload.size());
    std::string file(4 + payload.size(), '\0');
    for (int i = 0; i < 4; ++i) file[size_t(i)] = char((crc >> (8 * i)) & 0xFF);
    if (!payload.empty()) std::memcpy(file.data() + 4, payload.data(), payload.size());
    return file;
}

bool checksummed_payload(std::string_view file_bytes, std::string& payload) {
    payload.clear();
    if (file_bytes.size() < 4) return false;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= uint32_t(uint8_t(file_bytes[size_t(i)])) << (8 * i);
    std::string_view rest = file_bytes.substr(4);
    if (crc32(rest.data(), rest.size()) != stored) return false;
    payload.assign(rest);
    return true;
}

bool write_checksummed_file(std::string_view payload, const std::string& path) {
    if (!ensure_parent_directory(path)) {
        log_line("Failed to create directories for: " + path);
        return false;
    }
    if (!write_whole_file(path, make_checksummed_bytes(payload))) {
        log_line("Failed to write file: " + path + reason());
        return false;
    }
    return true;
}

bool collect_revisions(std::vector<RevisionEntry>& out, const std::string& name, const std::vector<std::string>& folders,
                       bool strict, std::string* problem) {
    out.clear();
    std::vector<DirEntry> listed;
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string path = logical_path(folders[i], name);
        const std::string folder = folder_of(path);
        if (!list_directory(folder, listed)) {
            const std::string why = reason();
            if (strict && directory_exists(folder)) {
                if (problem) *problem = folder + why;
                return false;
            }
            continue;
        }
        const std::string file = file_name_of(path);
        for (DirEntry& e : listed) {
            uint64_t n = 0;
            if (parse_revision_number(n, e.name, file)) out.push_back({n, i, std::move(e.path)});
        }
    }
    return true;
}

void prune_revisions(const std::string& path, const RevisionKeepTest& keep) {
    const std::string folder = folder_of(path);
    // Without a lock file (a folder we cannot write) pruning could not erase anything either.
    int lock = lock_folder(folder);
    std::vector<DirEntry> listed;
    if (list_directory(folder, listed)) {
        std::vector<RevisionEntry> found = revisions_among(listed, file_name_of(path));
        erase_oldest(found, keep);
    }
    if (lock >= 0) close(lock);
}

bool write_revision(std::string_view payload, const std::string& name, const std::vector<std::string>& folders,
                    RevisionWriteReport* report, const RevisionKeepTest& keep) {
    RevisionWriteReport local;
    RevisionWriteReport& result = report ? *report : local;
    result.folders_written = 0;
    result.numbers.assign(folders.size(), 0);
    if (folders.empty()) return false;
    // A revision the reader would refuse must not be reported as saved.
    if (payload.size() > max_revision_file_bytes - 4) {
        log_line("Failed to write revision: " + name + ": " + std::to_string(payload.size()) +
                 " bytes is above the limit of a revision file");
        return false;
    }

    // Above every revision of the name in any folder, whatever the clock says:
    // a clock set back must not number the new save below the kept ones.
    uint64_t n = wall_clock_ms();
    std::vector<RevisionEntry> existing;
    collect_revisions(existing, name, folders, false);
    for (const RevisionEntry& e : existing) {
        if (e.number != max_revision) n = std::max(n, e.number + 1);
    }

    std::string file_bytes = make_checksummed_bytes(payload);
    bool failed = false;
    for (size_t i = 0; i < folders.size(); ++i) {
        std::string path = logical_path(folders[i], name);
        if (!ensure_parent_directory(path)) {
            log_line("Failed to create directories for: " + path);
            failed = true;
            continue;
        }
        // n carries over, so every folder gets the same number unless one
        // already holds it.
        if (write_revision_in_folder(file_bytes, path, n, keep)) {
            result.numbers[i] = n;
            ++result.folders_written;
        } else {
            failed = true;
        }
    }
    return result.folders_written > 0 && !failed;
}

RevisionSearch find_newest_revision(const std::string& name, const std::vector<std::string>& folders,
                                    const std::function<RevisionVerdict(const std::string& payload)>& judge,
                                    std::string* problem) {
    std::vector<RevisionEntry> entries;
    std::string unlisted;
    if (!collect_revisions(entries, name, folders, true, &unlisted)) {
        log_line("Failed to list the revision folder: " + unlisted);
        if (problem) *problem = unlisted;
        return RevisionSearch::folder_unreadable;
    }
    std::sort(entries.begin(), entries.end(), [](const RevisionEntry& a, const RevisionEntry& b) {
        return a.number != b.number ? older(b, a) : a.folder < b.folder;
    });
    std::string payload;
    for (size_t i = 0; i < entries.size();) {
        // The copies of one revision (one number, one per folder) stand for
        // each other: one that reads settles the revision.
        const uint64_t number = entries[i].number;
        bool read = false;
        std::string unread;
        for (; i < entries.size() && entries[i].number == number; ++i) {
            std::string why;
            const RevisionFile state = read_revision_file(entries[i].path, payload, &why);
            if (state == RevisionFile::damaged) log_line("Damaged revision passed over: " + entries[i].path);
            if (state == RevisionFile::unreadable && unread.empty()) unread = why;
            if (state != RevisionFile::intact) continue;
            read = true;
            switch (judge(payload)) {
            case RevisionVerdict::take: return RevisionSearch::taken;
            case RevisionVerdict::stop: return RevisionSearch::stopped;
            case RevisionVerdict::pass_over: break;
            }
        }
        if (!read && !unread.empty()) {
            log_line("A revision that cannot be read ends the read: " + unread);
            if (problem) *problem = unread;
            return RevisionSearch::file_unreadable;
        }
    }
    return RevisionSearch::none;
}

bool read_newest_revision(std::string& out, const std::string& name, const std::vector<std::string>& folders) {
    out.clear();
    return find_newest_revision(name, folders, [&](const std::string& payload) {
               out = payload;
               return RevisionVerdict::take;
           }) == RevisionSearch::taken;
}

bool remove_all_revisions(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<RevisionEntry> entries;
    if (!collect_revisions(entries, name, folders, true)) return false;
    bool ok = true;
    for (const RevisionEntry& e : entries) {
        if (!erase_file(e.path)) {
            log_line("Failed to remove revision: " + e.path + reason());
            ok = false;
        }
    }
    // A killed writer's temporary would otherwise stay until the next write of
    // the name, which after a deleted slot may never come. Only under the lock
    // is no live write's temporary among them; a folder that cannot be locked
    // (or does not exist) is left as it is.
    for (const std::string& store_folder : folders) {
        const std::string path = logical_path(store_folder, name);
        const std::string folder = folder_of(path);
        if (!directory_exists(folder)) continue;
        int lock = lock_folder(folder);
        if (lock < 0) continue;
        std::vector<DirEntry> listed;
        if (list_directory(folder, listed)) erase_stray_temporaries(listed, file_name_of(path));
        close(lock);
    }
    return ok;
}
