// The program's only door to the file system outside the asset archive.
// Paths are UTF-8 and use "/". Nothing here throws; failure is a false or empty
// result. Whole-file writes replace the file atomically.
#pragma once
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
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
// A replaced file keeps its permissions (and its group where the process may
// set it), as an editor keeps them; a new file takes the process's umask.
// Each write has a temporary of its own name, so two processes writing one
// path never meet in it: whichever renames last wins, and both succeed.
// On failure errno tells why.
// Leftover temporaries of the same name go first (remove_stale_temporaries).
bool write_whole_file(const std::string& path, const void* data, uint64_t size);
inline bool write_whole_file(const std::string& path, std::string_view bytes) {
    return write_whole_file(path, bytes.data(), bytes.size());
}

// Whole outputs (a headless run's report and progress file, the battle
// suite's results, the analysis page and data, the multi-run page) are
// published here, one way for all of them. What the path is gets decided
// once per publication by output_target:
// - one of this process's own descriptors ("/dev/stdout", "/dev/stderr",
//   "/dev/fd/N", "/proc/self/fd/N", or a link to one): written through the
//   descriptor in place, so a redirection with ">>" is appended to and a
//   file behind ">" is written at its offset, never replaced;
// - another device or a FIFO ("/dev/null", a shell's process substitution):
//   opened and written in place, never created, truncated or replaced;
// - a regular file, or nothing yet: replaced whole by write_whole_file;
// - anything else (a folder, a socket, a loop of links): never written.
enum class OutputKind { file, stream, refused };
struct OutputTarget {
    OutputKind kind = OutputKind::file;
    // Where a file is replaced: a link's own target (the end of a dangling
    // link's chain too), so the link stays. A stream: the path as given.
    std::string path;
    std::string problem;   // refused: why ("is a folder")
    int descriptor = -1;   // a stream naming one of this process's descriptors
};
OutputTarget output_target(const std::string& path);

enum class OutputCheck {
    ok,
    refused,     // the path names a folder or a socket, or is not UTF-8: a mistyped option
    // No file can be made there, or the folder's sticky bit forbids replacing
    // the one there; a FIFO has no reader, a device cannot be opened for
    // writing, a descriptor is not open for writing.
    unwritable,
};
// The start-up check of an output path, before a run that may take hours:
// what publishing will need is tried now; `why` says what is wrong, with the
// path and the system's reason. A file is checked by making (and removing)
// the temporary its writer makes, and by what its rename will need (a name
// the folder takes, leave to replace a file there). A FIFO or device is
// opened for writing without waiting (a FIFO with no reader is unwritable)
// and the open end kept for publish_output, so the end of a run never waits
// for a reader that is not there.
OutputCheck check_output(const std::string& path, std::string& why);

struct PublishMode {
    // A file's missing folders are made first.
    bool make_folders = true;
    // One of many writes a watcher follows (a progress line), a gauge: a
    // line a stream's reader cannot take at once is skipped (the write still
    // succeeds), and a FIFO with no reader misses it; a stream check_output
    // opened stays open for the next one. Otherwise the write is the whole
    // output, waited for while its reader takes it, and the stream is closed
    // after it.
    bool repeated = false;
    // The stop flag (a signal's number once one has come): from then on a
    // whole output's write to a stream gives up once its reader has taken
    // nothing for a second (errno reader_stalled_errno), so a stop never
    // waits on a reader that stalled. Null: such a write waits as long as
    // the reader does.
    const volatile int* stop = nullptr;
};
// The errno of a write given up on after a stop because its reader took
// nothing; publish_output's message says so in words.
inline constexpr int reader_stalled_errno = ETIME;
// Publishes `bytes` at `target` as the target's kind says. On failure `why`
// (when given) says what failed and why; a whole output's failure is logged.
bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode = {});
inline bool publish_output(const std::string& path, std::string_view bytes, std::string* why, PublishMode mode = {}) {
    return publish_output(output_target(path), bytes, why, mode);
}
// Where a whole output that could not be published is kept instead, so that
// the work of a run is not lost: written under a new name that exists
// nowhere yet ("r.json" as "r.undelivered-1.json", the first number free;
// made with O_EXCL, so no file is ever replaced), beside the output when it
// is no stream and its folder takes it, else in the application-data folder,
// a stream's output (and a name too long to number) under `stream_name`.
// The path written, or empty when no folder took it (`why` says why).
std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why);
// True when `path` is a stream that is the process's standard output
// ("/dev/stdout", or "/dev/fd/3" given 3>&1): whatever else the run would
// print there would follow the output on the same stream.
bool names_standard_output(const std::string& path);
// Removes the temporaries of `path` that a process killed between writing
// and renaming left behind; one a live write holds is kept. A temporary's
// name has a form no person would give a file, and only that form is
// removed: hidden, the file's name, ".quillmarsh-", the writer's process id,
// "-" and twelve letters or digits (".r.json.quillmarsh-4242-Ab3dEf9hIjKl"),
// or the same without the file's name where that would be too long for the
// folder (".quillmarsh-4242-Ab3dEf9hIjKl").
void remove_stale_temporaries(const std::string& path);
// For a second stop signal's handler, which ends the process at once:
// removes the files this process is writing that are not yet where they
// belong (temporaries before their rename, kept outputs before they are
// whole). Async-signal-safe.
void remove_unfinished_files();
bool erase_file(const std::string& path);
// The folders above `path` that do not exist yet, deepest first: what
// writing it would create.
std::vector<std::string> missing_parent_folders(const std::string& path);
// Removes each folder of the list that is empty, deepest first; others stay.
void remove_empty_folders(const std::vector<std::string>& folders);
// True when both paths name one file: the same device and inode when both
// exist, else the same resolved folder and name ("r.html" and "./r.html", a
// name under a linked folder, or a dangling link and its target). Empty
// paths name no file.
bool same_file(const std::string& a, const std::string& b);
// Regular files only (no folders), sorted by name bytes. False for a missing
// folder or a path naming a file.
bool list_directory(const std::string& path, std::vector<DirEntry>& out);

// The start-up test that the saves folder is writable (codes CW01 to CW06).
// A failure is fatal; its message ends with the system's reason.
void check_cloud_save_access();

// Writes all bytes to an open file, looping over short writes. It obeys the
// test write fault below, so every writer of player files can be faulted.
bool write_all_to_file(int fd, const void* data, uint64_t size);

// Tests only: the next write_whole_file calls fail after writing this many
// bytes of their temporary file (-1 turns the fault off). With a count, only
// that many writes fail; then the fault is off again.
void set_write_fault_after_bytes(int64_t bytes);
void set_write_fault_after_bytes(int64_t bytes, int writes);
// Tests only: called after the temporary is written and synced, just before
// it is renamed over the target (null: none).
void set_before_rename_hook(void (*hook)());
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
