#include "progression/revision_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

constexpr uint64_t max_revision = std::numeric_limits<uint64_t>::max();
// A revision is written under "<file name>.revtmp-XXXXXX" first: a name that
// is no revision of anything, and that the next write of the name recognises
// as left behind by a killed writer.
constexpr std::string_view temp_marker = ".revtmp-";
// Held with flock while a process writes or prunes revisions in the folder.
constexpr const char* lock_file_name = ".revisions.lock";

struct SplitPath {
    std::string folder;  // what to list: "." without a folder part, "/" for the root
    std::string file;
};

SplitPath split_path(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The extension runs from the last '.' to the end, unless that '.' is the
// first character (".hidden" is all stem).
std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string logical_path(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : path_join(folder, name);
}

uint64_t number_after(uint64_t n) { return n == max_revision ? n : n + 1; }

void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Blocks until this process holds the folder's lock; -1 when the lock file
// cannot be opened. Closing the descriptor releases it.
int lock_folder(const std::string& folder) {
    int fd = open(path_join(folder, lock_file_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// Gives the finished temporary the name of revision n, raising n while the
// name is taken. Never replaces a file.
enum class Publish { done, no_free_name, failed };
Publish publish_revision(const std::string& temp, const std::string& path, uint64_t& n) {
    for (;;) {
        std::string target = make_revision_path(path, n);
        int rc = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: link() never
            // replaces either.
            rc = link(temp.c_str(), target.c_str());
            if (rc == 0) unlink(temp.c_str());
        }
        if (rc == 0) return Publish::done;
        if (errno != EEXIST) return Publish::failed;
        if (n == max_revision) return Publish::no_free_name;
        ++n;
    }
}

// Erases all but the 10 highest-numbered of one folder's revisions of a name.
void erase_oldest(std::vector<RevisionEntry>& found) {
    if (found.size() <= revisions_kept) return;
    std::sort(found.begin(), found.end(), [](const RevisionEntry& a, const RevisionEntry& b) { return a.number < b.number; });
    for (size_t i = 0; i + revisions_kept < found.size(); ++i) {
        if (!erase_file(found[i].path)) log_line("Failed to remove old revision: " + found[i].path);
    }
}

// The revisions of where.file among a folder's files (the bare name as 0).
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
bool write_revision_in_folder(std::string_view file_bytes, const std::string& path, uint64_t& n) {
    SplitPath where = split_path(path);
    int lock = lock_folder(where.folder);
    if (lock < 0) {
        log_line("Failed to write file: " + make_revision_path(path, n));
        return false;
    }
    // Under the lock no other writer has a temporary here: any we see was
    // left by a killed process. Another process may also have written since
    // the caller looked, so the number is raised above what is here now.
    std::vector<DirEntry> listed;
    list_directory(where.folder, listed);
    std::string temp_prefix = where.file + std::string(temp_marker);
    for (const DirEntry& e : listed) {
        if (e.name.starts_with(temp_prefix)) erase_file(e.path);
    }
    std::vector<RevisionEntry> present = revisions_among(listed, where.file);
    for (const RevisionEntry& e : present) n = std::max(n, number_after(e.number));
    std::string temp = path + std::string(temp_marker) + "XXXXXX";
    int fd = mkstemp(temp.data());
    bool ok = fd >= 0;
    if (ok) {
        fchmod(fd, 0644);
        ok = write_all_to_file(fd, file_bytes.data(), file_bytes.size()) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
    }
    Publish published = ok ? publish_revision(temp, path, n) : Publish::failed;
    if (published != Publish::done) {
        if (fd >= 0) unlink(temp.c_str());
        if (published == Publish::no_free_name) {
            log_line("Failed to find a free revision filename for: " + path);
        } else {
            log_line("Failed to write file: " + make_revision_path(path, n));
        }
        close(lock);
        return false;
    }
    sync_folder(where.folder);
    present.push_back({n, 0, make_revision_path(path, n)});
    erase_oldest(present);
    close(lock);
    return true;
}

}  // namespace

bool ensure_parent_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    return ensure_directory(path.substr(0, slash));
}

bool write_file_creating_dirs(std::string_view data, const std::string& path) {
    if (!ensure_parent_directory(path)) {
        log_line("Failed to create directories for: " + path);
        return false;
    }
    if (!write_whole_file(path, data)) {
        log_line("Failed to write file: " + path);
        return false;
    }
    return true;
}

std::string make_revision_path(const std::string& path, uint64_t number) {
    size_t slash = path.rfind('/');
    size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    auto [stem, extension] = stem_and_extension(std::string_view(path).substr(name_start));
    std::string out = path.substr(0, name_start);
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
        log_line("Failed to write file: " + path);
        return false;
    }
    return true;
}

bool collect_revisions(std::vector<RevisionEntry>& out, const std::string& name, const std::vector<std::string>& folders,
                       bool strict) {
    out.clear();
    std::vector<DirEntry> listed;
    for (size_t i = 0; i < folders.size(); ++i) {
        SplitPath where = split_path(logical_path(folders[i], name));
        if (!list_directory(where.folder, listed)) {
            if (strict && directory_exists(where.folder)) return false;
            continue;
        }
        for (DirEntry& e : listed) {
            uint64_t n = 0;
            if (parse_revision_number(n, e.name, where.file)) out.push_back({n, i, std::move(e.path)});
        }
    }
    return true;
}

void prune_revisions(const std::string& path) {
    SplitPath where = split_path(path);
    // Without a lock file (a folder we cannot write) pruning could not erase anything either.
    int lock = lock_folder(where.folder);
    std::vector<DirEntry> listed;
    if (list_directory(where.folder, listed)) {
        std::vector<RevisionEntry> found = revisions_among(listed, where.file);
        erase_oldest(found);
    }
    if (lock >= 0) close(lock);
}

bool write_revision(std::string_view payload, const std::string& name, const std::vector<std::string>& folders,
                    RevisionWriteReport* report) {
    RevisionWriteReport local;
    RevisionWriteReport& result = report ? *report : local;
    result.folders_written = 0;
    result.numbers.assign(folders.size(), 0);
    if (folders.empty()) return false;

    // Above every revision of the name in any folder, whatever the clock says:
    // a clock set back must not number the new save below the kept ones.
    uint64_t n = wall_clock_ms();
    std::vector<RevisionEntry> existing;
    collect_revisions(existing, name, folders, false);
    for (const RevisionEntry& e : existing) n = std::max(n, number_after(e.number));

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
        if (write_revision_in_folder(file_bytes, path, n)) {
            result.numbers[i] = n;
            ++result.folders_written;
        } else {
            failed = true;
        }
    }
    return result.folders_written > 0 && !failed;
}

bool read_newest_revision(std::string& out, const std::string& name, const std::vector<std::string>& folders) {
    out.clear();
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, name, folders, false);
    std::sort(entries.begin(), entries.end(), [](const RevisionEntry& a, const RevisionEntry& b) {
        return a.number != b.number ? a.number > b.number : a.folder < b.folder;
    });
    std::string bytes;
    for (const RevisionEntry& e : entries) {
        if (read_whole_file(e.path, bytes) && checksummed_payload(bytes, out)) return true;
    }
    out.clear();
    return false;
}

bool remove_all_revisions(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<RevisionEntry> entries;
    if (!collect_revisions(entries, name, folders, true)) return false;
    bool ok = true;
    for (const RevisionEntry& e : entries) {
        if (!erase_file(e.path)) {
            log_line("Failed to remove revision: " + e.path);
            ok = false;
        }
    }
    return ok;
}
