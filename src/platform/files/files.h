// Reading, writing and listing files by path, and the path words the rest of
// the program uses. Paths are UTF-8 and use "/". A path in the
// application-data folder is reached through the folder held at its check
// (reachable_path, app_data.h). Nothing here throws;
// failure is a false or empty result with errno set. The application-data
// folder, the unfinished-file marks and the output code sit beside it here.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/descriptor.h"

struct DirEntry {
    std::string path;          // folder + "/" + name
    std::string name;
    uint64_t last_write_time;  // 100 ns ticks since 1601-01-01 UTC
};

std::string path_join(std::string_view a, std::string_view b);
// The folder part of a path, in words ("." for a bare name, "/" for a name under it).
std::string folder_of(const std::string& path);
// The last part of a path: "r.json" of "out/r.json" (empty after a "/").
std::string file_name_of(const std::string& path);
// A file name's stem and extension, as views into `name`: the extension runs
// from the last '.' to the end, unless that '.' is the first character
// (".hidden" is all stem): "r.json" is "r" and ".json", "a.b.c" is "a.b" and
// ".c", "noext" has none.
std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name);
// A folder's path with no trailing separator ("/" stays); a backslash is a
// character of a name, as in path_join.
std::string normalise_dir(std::string_view path);

// True when the whole path exists as a folder afterwards.
bool ensure_directory(const std::string& path);
// A question, not an action: its false is an answer, not a failure.
bool directory_exists(const std::string& path);
bool erase_file(const std::string& path);
// Regular files only (no folders), sorted by name bytes. False for a missing
// folder or a path naming a file.
bool list_directory(const std::string& path, std::vector<DirEntry>& out);

// Opens a file for reading without waiting (a FIFO would block the open) and
// only when it is a regular file; none (errno EINVAL for another kind) otherwise.
Descriptor open_regular_file(const std::string& path);
// Regular files only: anything else is unreadable.
bool read_whole_file(const std::string& path, std::string& out);
// As above, but a file larger than max_size is refused before any of it is
// read (false, errno EFBIG).
bool read_whole_file(const std::string& path, std::string& out, uint64_t max_size);
// The errno read_whole_file leaves when a file ends before the size it had
// when it was opened: it changed while being read. No read of a regular file
// fails with this one itself.
inline constexpr int read_changed_errno = ENODATA;
// Why read_whole_file failed on `path` with `error` (the errno it left), in
// words: what stands there when it is no regular file ("is a folder", "is a
// FIFO", "is a device"), that it changed while being read, else the system's
// reason ("No such file or directory").
std::string read_failure_reason(const std::string& path, int error);

// Writes a temporary in the same folder, syncs it and renames it over the
// target, so a failure leaves the old content and no partial file; leftover
// temporaries of the name go first. A target that is there but is no
// regular file is never replaced. A replaced file of the user's own keeps
// its rights, as an editor keeps them (rights_to_keep, give_rights), or the
// write fails before the rename; any other file is replaced as a new one is
// made (the umask, or the folder's default ACL). Two processes writing one
// path each have a temporary of their own: the last rename wins.
bool write_whole_file(const std::string& path, const void* data, uint64_t size);
inline bool write_whole_file(const std::string& path, std::string_view bytes) {
    return write_whole_file(path, bytes.data(), bytes.size());
}
// The same as `name` in `folder`, held open (open_folder, or O_PATH): it all
// happens in that folder, wherever its path leads by then. write_whole_file
// opens the path's folder and calls this. On failure `rights_not_kept` (when
// given) says whether it was the replaced file's rights that could not be
// read or given, so a message can say so.
bool write_whole_file_in(int folder, const std::string& name, const void* data, uint64_t size,
                         bool* rights_not_kept = nullptr);
inline bool write_whole_file_in(int folder, const std::string& name, std::string_view bytes,
                                bool* rights_not_kept = nullptr) {
    return write_whole_file_in(folder, name, bytes.data(), bytes.size(), rights_not_kept);
}
// What a file written at `name` in `folder` takes over from the one there:
// its permission bits (never a set-id or sticky bit), group and access ACL.
// Only from a regular file of the effective user's with no other name, the
// name not followed: nothing (`kept` empty) when another user's file, a
// second name, a link or nothing stands there. False with errno set when
// such a file's rights cannot be read.
struct KeptRights {
    mode_t mode;
    gid_t group;
    std::string acl;  // the "system.posix_acl_access" value as stored; empty: none
};
bool rights_to_keep(int folder, const std::string& name, std::optional<KeptRights>& kept);
// Gives a file just made (private, by this process) `rights`, its mode bits
// limited to `bits`: the group, then the ACL (or none, whatever the folder's
// default ACL put there), then the mode. A group the process may not give
// leaves the file's own, and then its group bits, and the ACL's owning-group
// entry, give nothing. False with errno set when any of it fails.
bool give_rights(int fd, const KeptRights& rights, mode_t bits);
// The most one write() moves on Linux, whatever it is asked.
inline constexpr uint64_t largest_single_write = 0x7FFFF000;
// Writes all bytes to an open file, looping over short writes. It obeys the
// tests' write fault (file_faults.h), so every writer of player files can be faulted.
bool write_all_to_file(int fd, const void* data, uint64_t size);

// A folder opened to act in (O_PATH, following links as the system does);
// none with errno set.
Descriptor open_folder(const std::string& path);
// Where a folder held open is now, as the system names it; empty without /proc.
std::string held_folder_path(int folder);
// Puts the parts of `path` on top of `parts`, its first part last (a stack
// to read it by), leaving out empty ones and ".".
void push_path_parts(std::vector<std::string>& parts, std::string_view path);
// True when two stats are of one file: the same device and inode.
bool same_file(const struct stat& a, const struct stat& b);
// "user 65534 (nobody)", "group 4242 (staff)": the number, and the name where
// the system knows one.
std::string user_named(uid_t uid);
std::string group_named(gid_t gid);

// The text of the link `name` in `folder` (a descriptor or AT_FDCWD; with an
// empty name, `folder` is an O_PATH descriptor of the link itself), or empty
// when it cannot be read.
std::string link_text_at(int folder, const char* name);

// A file-size limit (ulimit -f) would end the process with SIGXFSZ in the
// middle of a save; ignored, the write fails with EFBIG and is reported like
// any other failed write. Called once at start.
void ignore_file_size_limit_signal();
