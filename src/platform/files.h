// The program's only door to the file system outside the asset archive.
// Paths are UTF-8 and use "/". Nothing here throws; failure is a false or empty
// result. Whole-file writes replace the file atomically.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DirEntry {
    std::string path;          // folder + "/" + name
    std::string name;
    uint64_t last_write_time;  // 100 ns ticks since 1601-01-01 UTC
};

std::string path_join(std::string_view a, std::string_view b);
// True when the whole path exists as a folder afterwards.
bool ensure_directory(const std::string& path);
bool directory_exists(const std::string& path);
bool file_exists(const std::string& path);

// $APPDATA, else $XDG_DATA_HOME, else ~/.local/share, joined with "Quillmarsh".
// Empty when none can be found. Does not create the folder.
std::string app_data_dir_path();
// Why no application-data folder can be used: the variables tried, or the
// folder that cannot be made. Empty when it can be used (it is created).
std::string app_data_dir_problem();
// As above, created if missing; empty on any failure.
std::string app_data_dir_utf8();
// The "CloudSave" folder under it, created if missing; empty on any failure.
std::string cloud_save_dir();

// Opens a file for reading without waiting (a FIFO would block the open) and
// only when it is a regular file; -1 otherwise. The caller closes it.
int open_regular_file(const std::string& path);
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
// Writes to a temporary file in the same folder, fsyncs it and renames it over
// the target, so a failure leaves the old content and no partial file. A
// target that exists but is not a regular file is never replaced (false).
// A replaced file of the user's own keeps its permissions (and its group
// where the process may set it), as an editor keeps them (rights_to_keep);
// any other is replaced as a new file is made, with the process's umask.
// Each write has a temporary of its own name, so two processes writing one
// path never meet in it: whichever renames last wins, and both succeed.
// On failure errno tells why.
// Leftover temporaries of the same name go first (remove_stale_temporaries).
// The path's folder is opened as the system finds it and the file written
// there by write_whole_file_in, so every file is written one way.
bool write_whole_file(const std::string& path, const void* data, uint64_t size);
inline bool write_whole_file(const std::string& path, std::string_view bytes) {
    return write_whole_file(path, bytes.data(), bytes.size());
}
// The same, as `name` in `folder`, a folder held open (open_folder, or a
// descriptor opened with O_PATH): the temporary, its rename and the sweep
// act in that folder, whatever its path leads to by then.
bool write_whole_file_in(int folder, const std::string& name, const void* data, uint64_t size);
inline bool write_whole_file_in(int folder, const std::string& name, std::string_view bytes) {
    return write_whole_file_in(folder, name, bytes.data(), bytes.size());
}
// A folder opened to act in (O_PATH, following links as the system does);
// -1 with errno set. The caller closes it.
int open_folder(const std::string& path);
// Where a folder held open is now, as the system names it; empty without /proc.
std::string held_folder_path(int folder);
// The text of the link `name` in `folder` (a descriptor or AT_FDCWD; with an
// empty name, `folder` is an O_PATH descriptor of the link itself), or empty
// when it cannot be read.
std::string link_text_at(int folder, const char* name);

// Removes the temporaries of `path` that a process killed between writing
// and renaming left behind; one a live write holds is kept. A temporary's
// name has a form no person would give a file, and only that form is
// removed: hidden, the file's name, ".quillmarsh-", the writer's process id,
// "-" and twelve letters or digits (".r.json.quillmarsh-4242-Ab3dEf9hIjKl"),
// or the same without the file's name where that would be too long for the
// folder (".quillmarsh-4242-Ab3dEf9hIjKl").
void remove_stale_temporaries(const std::string& path);
void remove_stale_temporaries_in(int folder, const std::string& name);
// As above, for one of the program's own files (the settings, the store's
// statistics): in the application-data folder, the temporaries of the form
// earlier versions made go too (the file's name, ".tmp-" and six letters or
// digits: "Settings.txt.tmp-a1B2c3"). Never in a folder a user names, where
// such a name may be a file of theirs.
void remove_stale_own_temporaries(const std::string& path);
// Makes a new file `name` in `folder` (O_EXCL: never one that is there, nor
// through a link) with `access` (O_WRONLY or O_RDWR) and `mode` (less the
// umask), and marks it unfinished (note_unfinished_file) with the stop
// signals held between the two, so that a second signal always finds it.
// The descriptor, or -1 with errno set; `slot` is the mark, for
// forget_unfinished_file, and `folder` must stay open until then.
int make_unfinished_file_in(int folder, const std::string& name, int access, mode_t mode, int& slot);
// A new temporary in `folder` for `name` (write_whole_file_in's own), made
// with `mode` (less the umask) and marked unfinished, locked for as long as
// it is open so that no other process takes it for a leftover. The
// descriptor, with the temporary's name in `temporary` and its mark in
// `slot`, or -1 with errno set.
int make_temporary_in(int folder, const std::string& name, mode_t mode, std::string& temporary, int& slot);
// The folder part of a path ("." for a bare name, "/" for a name under it).
std::string folder_of(const std::string& path);
// The last part of a path: "r.json" of "out/r.json" (empty after a "/").
std::string file_name_of(const std::string& path);
// A file name's stem and extension, as views into `name`: the extension runs
// from the last '.' to the end, unless that '.' is the first character
// (".hidden" is all stem): "r.json" is "r" and ".json", "a.b.c" is "a.b" and
// ".c", "noext" has none.
std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name);
bool erase_file(const std::string& path);
// Regular files only (no folders), sorted by name bytes. False for a missing
// folder or a path naming a file.
bool list_directory(const std::string& path, std::vector<DirEntry>& out);

// What a file written at `name` in `folder` takes over from the one there:
// its permission bits (never a set-id or sticky bit) and group. Only from a
// regular file of the effective user's, the name not followed: nothing
// when another user's file, a link or nothing stands there.
struct KeptRights {
    mode_t mode;
    gid_t group;
};
std::optional<KeptRights> rights_to_keep(int folder, const std::string& name);

// The most one write() moves on Linux, whatever it is asked.
inline constexpr uint64_t largest_single_write = 0x7FFFF000;
// Writes all bytes to an open file, looping over short writes. It obeys the
// test write fault below, so every writer of player files can be faulted.
bool write_all_to_file(int fd, const void* data, uint64_t size);

// Tests only: the next write_whole_file calls fail after writing this many
// bytes of their temporary file (-1 turns the fault off). With a count, only
// that many writes fail; then the fault is off again.
void set_write_fault_after_bytes(int64_t bytes);
void set_write_fault_after_bytes(int64_t bytes, int writes);
// Tests only: where a file being written has got to. `made`: a temporary or
// kept copy has just been made, before it is marked unfinished; `whole`: it
// is written and synced, just before it is renamed over its target or
// marked finished; `folder_made`: a folder for it has just been made and
// marked. Each is reached with the stop signals held.
enum class FileStage { made, whole, folder_made };
void set_file_stage_hook(void (*hook)(FileStage));
// The writers' side of the above: calls the hook, if any.
void file_stage_reached(FileStage stage);
// Tests only: opening `path` to read it (open_regular_file), to list it
// (list_directory) or, for a folder, to make a file in it (write_whole_file)
// fails with `error`, as for a file or folder the system refuses; 0 takes the
// fault away. Stands in for permissions that a test running as root cannot
// take from itself, and for errors such as EIO.
void set_open_fault_for_tests(const std::string& path, int error);

// A file-size limit (ulimit -f) would end the process with SIGXFSZ in the
// middle of a save; ignored, the write fails with EFBIG and is reported like
// any other failed write. Called once at start.
void ignore_file_size_limit_signal();
